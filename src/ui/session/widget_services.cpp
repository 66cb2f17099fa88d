/*
 * Offers the code check and the log-out as plain callables, and the menu's switch as a watched
 * value, so that widgets need not know the session. The callables look the session up in the
 * container at each call, not when the provider is built. They pass it by value to a free
 * coroutine, whose frame then owns it across the wait.
 */
#include "ui/session/widget_services.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/waiter_session.h"

namespace {

// Each keeps the waiter session alive until its operation ends.

QCoro::Task<std::optional<QString>> checkCodeWith(std::shared_ptr<WaiterSession> session, QString code) {
    auto checking = session->checkCode(std::move(code));
    co_return co_await std::move(checking);
}

QCoro::Task<> logoutWith(std::shared_ptr<WaiterSession> session) {
    auto leaving = session->logout();
    co_await std::move(leaving);
}

} // namespace

const Provider<WaiterCodeCheck> checkCodeWaiterProvider{
    QStringLiteral("checkCodeWaiterProvider"), [](Ref& ref) -> WaiterCodeCheck {
        // The lambda is no coroutine itself: a coroutine lambda would reach its captures through
        // the closure, which may be gone when it resumes. The captured pointer requires the
        // container to outlive the callable.
        return [container = &ref.container()](QString code) {
            return checkCodeWith(container->read(waiterSessionProvider), std::move(code));
        };
    }};

const Provider<bool> ignoreCheckCodeWaiterProvider{
    QStringLiteral("ignoreCheckCodeWaiterProvider"),
    [](Ref& ref) { return ref.watch(menuIdProvider, &MenuIdState::ignoreCheckCodeWaiter); },
    ProviderLifetime::autoDispose};

const Provider<std::function<void()>> logoutActionProvider{
    QStringLiteral("logoutActionProvider"), [](Ref& ref) {
        // The caller gets no result; a failed log-out shows only through the session events.
        return std::function<void()>(
            [container = &ref.container()] { startDetached(logoutWith(container->read(waiterSessionProvider))); });
    }};
