/*
 * Keeps the login form's state and runs the login. An edit stores the trimmed text first and then
 * checks it, so the error belongs to the new value. onLogin moves the event from processing to
 * success or errorOther, and listeners act on that.
 */
#include "ui/pages/login/login_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"

namespace {

std::optional<QString> requiredError(const QString& value) {
    return value.isEmpty() ? std::optional<QString>(S::current().not_be_empty()) : std::nullopt;
}

} // namespace

const Provider<std::shared_ptr<LoginNotifier>> loginProvider{
    QStringLiteral("loginProvider"),
    [](Ref& ref) { return std::make_shared<LoginNotifier>(ref.read(userRepositoryProvider)); },
    ProviderLifetime::autoDispose};

LoginNotifier::LoginNotifier(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}

void LoginNotifier::changeEmail(const QString& text) {
    // Text of spaces only becomes empty here and so counts as missing.
    update([&](LoginState& next) { next.email = text.trimmed(); });
    checkEmail();
}

void LoginNotifier::changePassword(const QString& text) {
    update([&](LoginState& next) { next.password = text.trimmed(); });
    checkPassword();
}

void LoginNotifier::changeHiddenPassword() {
    update([&](LoginState& next) { next.hiddenPassword = !next.hiddenPassword; });
}

void LoginNotifier::checkEmail() {
    update([&](LoginState& next) { next.errorEmail = requiredError(next.email); });
}

void LoginNotifier::checkPassword() {
    update([&](LoginState& next) { next.errorPassword = requiredError(next.password); });
}

bool LoginNotifier::checkValidData() {
    // Both checks run before the result is formed, so two empty fields show two errors at once.
    checkEmail();
    checkPassword();
    return !state().errorEmail && !state().errorPassword;
}

QCoro::Task<void> LoginNotifier::onLogin() {
    // One login at a time: a second press while one runs sends nothing.
    if (state().event == LoginEvent::processing || !checkValidData())
        co_return;
    // Taken before the first wait, because this object may be gone afterwards.
    const DisposalFlag flag = disposalFlag();
    update([&](LoginState& processing) { processing.event = LoginEvent::processing; });
    // Kept by the call: the screen may close while the request runs.
    const std::shared_ptr<UserRepository> repository = m_repository;
    // Also catches a failed saveLogin: a reply that cannot be stored ends as errorOther.
    std::exception_ptr failure;
    try {
        auto login = repository->login(state().email, state().password);
        const LoginResponse reply = co_await login;
        auto saving = LocalStorage::saveLogin(reply);
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // The reply is already stored by now, even if the screen has closed; only the state must not
    // be touched.
    if (flag.isDisposed())
        co_return;
    update([&](LoginState& done) {
        // Event and text change in one update, so a listener to the event finds the message ready.
        done.event = failure ? LoginEvent::errorOther : LoginEvent::success;
        if (failure)
            done.messageResult = exceptionText(failure);
    });
}
