#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/user_repository.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// What the login screen has to show next. The notifier reports a failed login as errorOther; the screen
// treats error alike.
enum class LoginEvent { normal, processing, success, error, errorOther };

// The login form. The password lives here and in the login request only.
struct LoginState {
    QString email;
    QString password;
    bool hiddenPassword = true;
    LoginEvent event = LoginEvent::normal;
    std::optional<QString> errorEmail;
    std::optional<QString> errorPassword;
    QString messageResult;

    bool operator==(const LoginState&) const = default;
};

class LoginNotifier : public Notifier<LoginState> {
public:
    explicit LoginNotifier(std::shared_ptr<UserRepository> repository);

    // Both take the text without surrounding white space and check it at once.
    void changeEmail(const QString& text);
    void changePassword(const QString& text);
    void changeHiddenPassword();
    void checkEmail();
    void checkPassword();
    // Runs both checks; true when neither field has an error.
    bool checkValidData();
    // Logs in with the typed values and keeps the reply as the signed-in state: login, token, login data,
    // order type, then success; a failure ends in errorOther with its text. Nothing is sent while a field
    // is empty.
    QCoro::Task<void> onLogin();
    // Emits the current state again, so that a shown login screen rebuilds with the palette stored last.
    void updateStyle() { setState(state()); }

private:
    std::shared_ptr<UserRepository> m_repository;
};

// The login screen's notifier; it starts afresh each time a login screen follows it.
extern const Provider<std::shared_ptr<LoginNotifier>> loginProvider;
