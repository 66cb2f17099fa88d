/*
 * Keeps one tray icon for the whole program and sends notices through it. The icon pointer doubles
 * as the ready flag: setup() fills it, and until then show() drops its notices.
 */
#include "ui/kit/platform/desktop_notifications.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

#include <stdexcept>

DesktopNotifications& DesktopNotifications::instance() {
    static DesktopNotifications notifications;
    return notifications;
}

QCoro::Task<void> DesktopNotifications::setup(const QString& appName, ShortcutPolicy) {
    // A repeated set-up keeps the first icon and its tooltip.
    if (m_tray)
        co_return;
    // Thrown inside a coroutine, so the error reaches whoever awaits the task. No icon exists yet,
    // so a later call can try again.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error("the desktop has no notification area");
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    m_tray = new QSystemTrayIcon(icon, qApp);
    m_tray->setToolTip(appName);
    m_tray->show();
    co_return;
}

void DesktopNotifications::show(const QString& title, const QString& body) {
    if (m_tray)
        m_tray->showMessage(title, bodyForDesktop(body), QSystemTrayIcon::Information);
}

QString DesktopNotifications::bodyForDesktop(const QString& body) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Freedesktop notification servers take the body for markup.
    return body.toHtmlEscaped();
#else
    return body;
#endif
}
