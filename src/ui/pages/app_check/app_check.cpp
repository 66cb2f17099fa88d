/*
 * Three coroutines that prompt the user, for an update, a server configuration and an order type.
 * Each first yields to the event loop and then checks its conditions again, since widgets may be
 * gone or another call may have opened the prompt meanwhile. The flags of the header and the two
 * pointers below are shared by all screens and keep a prompt from opening twice. ScreenRef ties
 * the first two to state: a watched value that changes queues a rebuild of the screen.
 */
#include "ui/pages/app_check/app_check.h"

#include "base/async/sleep.h"
#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/services/app_update_provider.h"
#include "core/services/firebase_use.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/start_routes.h"
#include "ui/pages/login/login_notifier.h"
#include "ui/pages/update_app/update_app_windows_page.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/order_type_select/order_type_select_dialog.h"

#include <QScopeGuard>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// A prompt that is open is not opened again by a rebuild of its screen. Each is held by what shows it, so
// a prompt torn down with its window does not count as open.
QPointer<QWidget> openConfigPage;
QPointer<Navigator> openUpdateDialog;

} // namespace

ScreenRef::ScreenRef(ProviderContainer& container, QWidget* screen, std::function<void()> rebuild)
    : m_container(container), m_screen(screen), m_rebuild(std::move(rebuild)) {}

void ScreenRef::scheduleRebuild() {
    // Several changes before the event loop turns lead to one rebuild. With the screen as the
    // timer's context, the call is dropped if the screen is deleted first.
    if (m_rebuildQueued || !m_screen)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, m_screen, [this] {
        // Cleared before the rebuild, so a change during it can queue another.
        m_rebuildQueued = false;
        m_rebuild();
    });
}

QCoro::Task<void> checkUpdateApp(ScreenRef& ref, QWidget* context) {
    if (kUpdateAppShown)
        co_return;
    const QPointer<QWidget> screen = ref.screen();
    const QPointer<QWidget> caller = context;
    // Taken now because ref lives in the screen and may be gone once the dialog has been awaited.
    ProviderContainer* container = &ref.container();
    try {
        auto waiting = sleepFor(0ms);
        co_await std::move(waiting);
        // The screen is tested before ref is touched again, as ref is valid only while the screen
        // lives.
        if (!screen || !caller || kUpdateAppShown || openUpdateDialog)
            co_return;
        // Watching also subscribes: while the decision is loading this returns, and its arrival
        // queues a rebuild. useFirebaseProvider is only read, so a change of it alone queues none.
        const auto decision = ref.container().read(useFirebaseProvider) ? ref.watch(checkUpdateAppProvider)
                                                                        : ref.watch(checkUpdateAppWindowsProvider);
        if (decision.isLoading() || decision.hasError() || !decision.hasValue() || !decision.value().isEnable)
            co_return;
        Navigator* navigator = Navigator::of(caller);
        if (decision.value().isRequired) {
            kUpdateAppShown = true;
            navigator->popToRoot();
            startDetached(navigator->pushReplacementRoute(defaultPage(new UpdateAppWindowsPage(ref.container()))));
            co_return;
        }
        openUpdateDialog = navigator;
        // Runs on every way out, exceptions included. A declined update leaves kUpdateAppShown
        // false, so a later call may ask again.
        const auto reopen = qScopeGuard([] { openUpdateDialog = nullptr; });
        ConfirmActionOptions options;
        options.title = QStringLiteral("Cập nhật phần mềm");
        options.actionTitle = QStringLiteral("Cập nhật ngay").toUpper();
        auto asking = showConfirmAction(caller, QStringLiteral("Đã có phiên bản mới, hãy cập nhật ngay"), options);
        const std::optional<bool> accepted = co_await std::move(asking);
        // A dialog closed without an answer counts as a refusal.
        if (accepted.value_or(false)) {
            kUpdateAppShown = true;
            startDetached(Navigator::of(caller)->pushRoute(defaultPage(new UpdateAppWindowsPage(*container))));
        }
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The update prompt failed"), std::current_exception());
    }
}

QCoro::Task<void> checkConfigApi(ScreenRef& ref, QWidget* context) {
    const QPointer<QWidget> screen = ref.screen();
    const QPointer<QWidget> caller = context;
    ProviderContainer* container = &ref.container();
    try {
        auto waiting = sleepFor(0ms);
        co_await std::move(waiting);
        // The watch stands last, so nothing is subscribed when a widget is gone or the page is
        // already open.
        if (!screen || !caller || openConfigPage || ref.watch(checkConfigApiProvider))
            co_return;
        const QPointer<Navigator> navigator = Navigator::of(caller);
        openConfigPage = container->read(configRouteProvider)(true);
        const auto reopen = qScopeGuard([] { openConfigPage = nullptr; });
        auto pushing = push(caller, openConfigPage.data());
        co_await std::move(pushing);
        // Closed with its window: the container may be gone too.
        if (!navigator)
            co_return;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The server configuration prompt failed"), std::current_exception());
        co_return;
    }
    // Reached only when the page has closed and its navigator still lives.
    container->read(loginProvider)->updateStyle();
}

QCoro::Task<void> checkTypeOrder(ProviderContainer& container, QWidget* context) {
    if (kTypeOrderShown)
        co_return;
    const QPointer<QWidget> caller = context;
    auto waiting = sleepFor(0ms);
    co_await std::move(waiting);
    // Two calls can both pass the first test before either resumes, so the flag is tested again.
    if (kTypeOrderShown || !LocalStorage::getEnableOrderOnline() || !caller)
        co_return;
    // Not awaited: this task ends while the dialog is open, and the flag is set whatever the
    // answer.
    startDetached(showOrderTypeSelectDialog(caller, container));
    kTypeOrderShown = true;
}
