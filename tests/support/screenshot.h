#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace zanthor::test {

// Saves what the widget shows as <test-output>/<name>.png and returns the file path.
QString saveScreenshot(QWidget* widget, const QString& name);

// The window as a user sees it: the page, the shade and the open dialogs over it.
QImage compositeWindow(QWidget* window);

} // namespace zanthor::test
