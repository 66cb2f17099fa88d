/*
 * Grabs a window with the windows floating over it, encodes the picture as PNG in memory and
 * writes it to the temporary folder. Empty bytes stand for a missing window, a null picture or a
 * failed encoding alike, so the caller of the task sees one result for them.
 */
#include "ui/kit/take_screenshot.h"

#include "base/async/clock.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

namespace {

// The main window when one is shown, else the active window. Only the app's own windows are taken.
QWidget* windowToTake() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    // Null when no window of the app is active.
    return QApplication::activeWindow();
}

QByteArray pngBytes(QWidget* window) {
    const QImage picture = AppTakeScreenshot::windowWithDialogs(window);
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

QImage AppTakeScreenshot::windowWithDialogs(QWidget* window) {
    // The pixmap's device pixel ratio carries over to the image, so the painter below works in
    // logical coordinates.
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // A window's geometry is in screen coordinates, so the origin is subtracted: a dialog at (300,
    // 250) over a window at (100, 50) is drawn at (200, 200).
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible())
            painter.drawPixmap(dialog->geometry().topLeft() - origin, dialog->grab());
    }
    // Message bars float above the dialogs.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Ordinary children are in the first grab already; only separate windows are added.
        if (child->isWindow() && child->isVisible() && !qobject_cast<QDialog*>(child))
            painter.drawPixmap(child->geometry().topLeft() - origin, child->grab());
    }
    return image;
}

QCoro::Task<std::optional<QString>> AppTakeScreenshot::takeFileScreenshotError() {
    // Without a QApplication there can be no widgets, so the cast guards the calls that need one.
    QWidget* window = qobject_cast<QApplication*>(QCoreApplication::instance()) ? windowToTake() : nullptr;
    const QByteArray bytes = window ? pngBytes(window) : QByteArray();
    if (bytes.isEmpty())
        co_return std::nullopt;
    const QString name = QStringLiteral("app_take_screenshot_%1.png").arg(m_clock->now().millisecondsSinceEpoch());
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        co_return std::nullopt;
    co_return path;
}
