#pragma once

#include <QString>

class QWidget;

// Shows a short success message at the bottom of the window for one second, above any dialog or sheet
// open there. A message shown before it in the same window is hidden first.
void showDoneSnackBar(QWidget* context, const QString& text);

// The same message bar without the check mark, for a plain notice.
void showSnackBar(QWidget* context, const QString& text);

// Says that a function is not available yet.
void showNotAvailableYet(QWidget* context);
