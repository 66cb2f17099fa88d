#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QSystemTrayIcon;

// Desktop notifications through the system tray: set up once under the application's name, then
// each notice shows as a tray message.
class DesktopNotifications {
public:
    // How the platform may create a start-menu shortcut for the notifications; only ignoring is used.
    enum class ShortcutPolicy { ignore };

    static DesktopNotifications& instance();

    // Fails when the desktop has no notification area.
    QCoro::Task<void> setup(const QString& appName, ShortcutPolicy policy);
    bool isReady() const { return m_tray != nullptr; }
    // Shows a notice; does nothing before a successful set-up. The body is shown as written.
    void show(const QString& title, const QString& body);
    // The body as handed to the desktop: escaped where the notification server reads markup in it.
    static QString bodyForDesktop(const QString& body);

private:
    QSystemTrayIcon* m_tray = nullptr;
};
