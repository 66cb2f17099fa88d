#include "support/screenshot.h"

#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace zanthor::test {

QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(ZANTHOR_TEST_OUTPUT));
    const QString path = QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

QImage compositeWindow(QWidget* window) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible())
            painter.drawPixmap(dialog->geometry().topLeft() - origin, dialog->grab());
    }
    return image;
}

} // namespace zanthor::test
