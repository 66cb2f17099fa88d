/*
 * Writes what a widget shows to a PNG in the test output folder, and composes a window with its
 * dialogs through AppTakeScreenshot.
 */
#include "support/screenshot.h"

#include "ui/kit/take_screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace zanthor::test {

QString saveScreenshot(QWidget* widget, const QString& name) {
    // QPixmap::save() does not create missing folders.
    QDir().mkpath(QStringLiteral(ZANTHOR_TEST_OUTPUT));
    const QString path = QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

QImage compositeWindow(QWidget* window) {
    return AppTakeScreenshot::windowWithDialogs(window);
}

} // namespace zanthor::test
