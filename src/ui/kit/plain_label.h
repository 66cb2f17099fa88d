#pragma once

#include <QString>

class QLabel;
class QWidget;

// A word-wrapped label that shows its text as typed (never as rich text), under the given object name.
QLabel* plainWrappedLabel(const QString& text, const QString& name, QWidget* parent);
