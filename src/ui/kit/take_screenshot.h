#pragma once

#include "base/async/clock.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// Saves a picture of the app's window for a support ticket.
class AppTakeScreenshot {
public:
    // The clock names the file.
    explicit AppTakeScreenshot(std::shared_ptr<Clock> clock) : m_clock(std::move(clock)) {}

    // The PNG file "app_take_screenshot_<ms since the epoch>.png" in the temporary folder, or none when
    // there is no window to take or the file cannot be written. Shots of the same millisecond share a name.
    QCoro::Task<std::optional<QString>> takeFileScreenshotError();

    // The window as a user sees it: its content, the shade and the dialogs shown over it.
    static QImage windowWithDialogs(QWidget* window);

private:
    std::shared_ptr<Clock> m_clock;
};
