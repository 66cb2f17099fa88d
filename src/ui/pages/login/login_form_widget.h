#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>
#include <vector>

class LoginNotifier;
class ProviderContainer;
class QLabel;
class QToolButton;
class TextFieldSimpleWidget;

// The login card: user name, password with its eye button, the forgotten-password notice and the login
// button. Each edit goes to the notifier; the error lines and the hidden password follow its state.
class LoginFormWidget : public QWidget {
    Q_OBJECT
public:
    LoginFormWidget(ProviderContainer& container, std::shared_ptr<LoginNotifier> notifier, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();
    void login();

    ProviderContainer& m_container;
    std::shared_ptr<LoginNotifier> m_notifier;
    TextFieldSimpleWidget* m_email;
    TextFieldSimpleWidget* m_password;
    QLabel* m_errorEmail;
    QLabel* m_errorPassword;
    QToolButton* m_eye;
    Subscription m_subscription;
};
