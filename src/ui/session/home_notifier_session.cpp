/*
 * Signs the waiter out, switches to another account, checks a code and decides whether the daily
 * menu reload is due. Both account coroutines follow one path: an event announces the start, an
 * exception is kept as text, and after the awaits the disposal flag is consulted before the state
 * is touched again.
 */
#include "ui/session/home_notifier.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/session/menu_reload.h"

namespace {

bool sameDate(const DateTime& first, const DateTime& second) {
    return first.year() == second.year() && first.month() == second.month() && first.day() == second.day();
}

} // namespace

QCoro::Task<> HomeNotifier::logout() {
    // Taken before the first suspension: the notifier may be gone when the coroutine resumes, and
    // this local flag can still be asked then.
    const auto flag = disposalFlag();
    updateEvent(HomeEvent::onLogout);
    std::optional<QString> failure;
    try {
        auto forgetting = LocalStorage::logout();
        co_await std::move(forgetting);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    if (failure) {
        // The progress closes on the failure; the login stays as it was.
        update([&](HomeState& next) {
            next.event = HomeEvent::errorInfo;
            next.messageError = *failure;
        });
        co_return;
    }
    // The success event comes last, so whoever reacts to it finds the login check invalidated and
    // initialize() already run.
    m_container.invalidate(checkLoginProvider);
    initialize();
    updateEvent(HomeEvent::logoutSuccess);
}

QCoro::Task<> HomeNotifier::switchAccount(WaiterModel waiter, QString password) {
    const auto flag = disposalFlag();
    updateEvent(HomeEvent::switchAccount);
    std::optional<QString> failure;
    try {
        auto login = m_userRepository->login(waiter.username, password);
        const LoginResponse reply = co_await std::move(login);
        // Saving shares the try block with the login, so a reply that cannot be stored counts as a
        // failed switch and the selections below stay.
        auto saving = LocalStorage::saveLogin(reply);
        co_await std::move(saving);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    auto next = state();
    if (failure) {
        next.event = HomeEvent::errorInfo;
        next.messageError = QStringLiteral("Chuyển tài khoản thất bại.\nSự cố: ") + *failure;
        setState(std::move(next));
        co_return;
    }
    m_container.invalidate(userInfoProvider);
    ++m_selectionChanges;
    // Read again after the invalidation, so a change made to the state meanwhile is not
    // overwritten by the earlier copy.
    next = state();
    next.orderSelect.reset();
    next.categorySelect.reset();
    next.subCategorySelect.reset();
    next.productsSelecting.clear();
    next.event = HomeEvent::switchAccountSuccess;
    setState(std::move(next));
}

// Yields nothing when the code is accepted, otherwise the text to show; a failed request also
// comes back as text, not as an exception.
QCoro::Task<std::optional<QString>> HomeNotifier::checkCode(QString code) {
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

void HomeNotifier::checkReloadMenu() {
    try {
        // Both times are made local because the comparison is by calendar day: 23:50 yesterday and
        // 10:20 today count as different dates.
        const DateTime now = m_container.read(clockProvider)->now().toLocal();
        const DateTime last = LocalStorage::getLastReloadMenu(now).toLocal();
        if (sameDate(last, now) || now.hour() < 9 || now.minute() < 5)
            return;
        m_container.read(menuReloadProvider)();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The daily menu reload was not checked"), std::current_exception());
    }
}
