#pragma once

#include "base/l10n/local_text.h"

#include <QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;

// The full-page error of a screen whose data could not be loaded: the error picture, the message and
// "Try again"; optionally "Logout" at the top right (asked first) and "Personal" at the top left (the "More"
// page in a bottom sheet).
class AppErrorWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onRetry;
        bool showLogout = false;
        bool showPersonal = false;
        // "An error occurred, please try again" when absent.
        std::optional<LocalText> message;
    };
    AppErrorWidget(Params params, ProviderContainer& container, QWidget* parent = nullptr);

    QString message() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCorners();
    void confirmLogout();
    void openMorePage();

    ProviderContainer& m_container;
    QLabel* m_message;
    QWidget* m_logout = nullptr;
    QWidget* m_personal = nullptr;
};

// A one-line error inside a section with a "Try again" button.
class ErrorLineWidget : public QWidget {
    Q_OBJECT
public:
    // The message defaults to "Có lỗi xảy ra, vui lòng thử lại".
    ErrorLineWidget(std::optional<QString> message, std::function<void()> onRetry, QWidget* parent = nullptr);
};

// A compact centred error: the message over a retry button ("Try again" by default).
class AppErrorSimpleWidget : public QWidget {
    Q_OBJECT
public:
    AppErrorSimpleWidget(std::function<void()> onRetry, const QString& message,
                         std::optional<LocalText> buttonLabel = std::nullopt, QWidget* parent = nullptr);
};
