#pragma once

#include <QString>

class QWidget;

namespace zanthor::test {

// Saves what the widget shows as <test-output>/<name>.png and returns the file path.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace zanthor::test
