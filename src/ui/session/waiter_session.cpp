/*
 * Runs the log-out, the account switch, the code check and the menu check, and turns their
 * failures into an event, a returned text or a log entry. The log-out and the switch share one
 * path: set the progress event, wait, keep a failure as text, check for disposal, then show the
 * error or finish. Finishing means calling the hook, clearing the selected order and setting the
 * success event, in that order. The hooks carry the effects on other providers, so the class needs
 * no container.
 */
#include "ui/session/waiter_session.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/session/menu_reload.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

namespace {

bool sameDate(const DateTime& first, const DateTime& second) {
    return first.year() == second.year() && first.month() == second.month() && first.day() == second.day();
}

} // namespace

WaiterSession::WaiterSession(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<SessionEvents> events,
                             std::shared_ptr<OrderSelection> selection, std::shared_ptr<Clock> clock, Hooks hooks)
    : m_userRepository(std::move(userRepository)), m_events(std::move(events)), m_selection(std::move(selection)),
      m_clock(std::move(clock)), m_hooks(std::move(hooks)) {}

QCoro::Task<> WaiterSession::logout() {
    const auto flag = disposalFlag();
    m_events->updateEvent(HomeEvent::onLogout);
    std::optional<QString> failure;
    try {
        auto forgetting = LocalStorage::logout();
        co_await std::move(forgetting);
    } catch (...) {
        // Only the text is kept here; m_events may not be used until the disposal check below has
        // passed.
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    if (failure) {
        // The progress closes on the failure; the login stays as it was.
        m_events->showError(*failure);
        co_return;
    }
    // The success event comes last, so whoever reacts to it finds the login check invalidated and
    // the order already cleared.
    m_hooks.loginForgotten();
    m_selection->initialize();
    m_events->updateEvent(HomeEvent::logoutSuccess);
}

QCoro::Task<> WaiterSession::switchAccount(WaiterModel waiter, QString password) {
    const auto flag = disposalFlag();
    m_events->updateEvent(HomeEvent::switchAccount);
    std::optional<QString> failure;
    // Read before the login, because saveLogin can change whose scope the storage reports, and the
    // account being left could not be told afterwards.
    const QString leaving = LocalStorage::keptScope(LocalStorage::KeptScope::person);
    try {
        auto login = m_userRepository->login(waiter.username, password);
        const LoginResponse reply = co_await std::move(login);
        auto saving = LocalStorage::saveLogin(reply);
        co_await std::move(saving);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // The account left loses its selections as at a log-out, but those a pending send of its own still needs.
    if (!failure && leaving != LocalStorage::keptScope(LocalStorage::KeptScope::person)) {
        // Logging in again as the same person leaves the scope equal and skips this. It uses no
        // member, so it runs even when the session was disposed during the wait. Its own catch
        // keeps a failed clean-up from being shown as a failed switch, since the new login is
        // already saved.
        try {
            LocalStorage::forgetSelections(leaving);
        } catch (...) {
            logFailure(lcUi, QStringLiteral("The selections of the account left were not forgotten"),
                       std::current_exception());
        }
    }
    if (flag.isDisposed())
        co_return;
    if (failure) {
        m_events->showError(QStringLiteral("Chuyển tài khoản thất bại.\nSự cố: ") + *failure);
        co_return;
    }
    // The user info is invalidated before switchAccountSuccess is set, so a listener that reads it
    // on that event does not get the previous waiter's.
    m_hooks.userChanged();
    m_selection->initialize();
    m_events->updateEvent(HomeEvent::switchAccountSuccess);
}

// No member is used after the wait, so no disposal flag is needed. A refused code and a failed
// request both come back as text, and only an empty optional means accepted.
QCoro::Task<std::optional<QString>> WaiterSession::checkCode(QString code) {
    try {
        auto checking = m_userRepository->checkCode(code);
        const CheckCodeResponse reply = co_await std::move(checking);
        if (reply.data.checkCode)
            co_return std::nullopt;
        co_return S::current().verificationCodeIsIncorrect();
    } catch (...) {
        co_return exceptionText(std::current_exception());
    }
}

void WaiterSession::checkReloadMenu() {
    try {
        // Both times are turned into local time because sameDate compares calendar fields alone:
        // 23:50 and 00:10 are twenty minutes apart but fall on different dates.
        const DateTime now = m_clock->now().toLocal();
        const DateTime last = LocalStorage::getLastReloadMenu(now).toLocal();
        if (sameDate(last, now) || now.hour() < 9 || now.minute() < 5)
            return;
        // The stored date is only read in this method; while it stays old, a later check can call
        // the hook again.
        m_hooks.reloadMenu();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The daily menu reload was not checked"), std::current_exception());
    }
}

const Provider<std::shared_ptr<WaiterSession>> waiterSessionProvider{
    QStringLiteral("waiterSessionProvider"), [](Ref& ref) {
        // The hooks run long after this callback has returned, so they capture the container and
        // not the Ref; the container must outlive the session.
        ProviderContainer& container = ref.container();
        WaiterSession::Hooks hooks{.loginForgotten = [&container] { container.invalidate(checkLoginProvider); },
                                   .userChanged = [&container] { container.invalidate(userInfoProvider); },
                                   .reloadMenu = ref.read(menuReloadProvider)};
        return std::make_shared<WaiterSession>(ref.read(userRepositoryProvider), ref.read(sessionEventsProvider),
                                               ref.read(orderSelectionProvider), ref.read(clockProvider),
                                               std::move(hooks));
    }};
