/*
 * Raises the prompts a screen may owe the user: an update, the server configuration and the order
 * type. Each is a coroutine that first yields one turn of the event loop, then tests its
 * conditions again, since the screen may have gone or another run may have opened the prompt
 * meanwhile. The pages and dialogs come from AppCheckViews, which has to be installed before a
 * prompt is due. Flags and guarded pointers shared by all runs keep a prompt from opening twice.
 */
#include "utils/app_check.h"

#include "configs/app_config.h"
#include "core/async/sleep.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/logging/log_failure.h"
#include "core/services/firebase_use.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "utils/app_update_provider.h"
#include "utils/navigator.h"

#include <QScopeGuard>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

AppCheckViews& views() {
    static AppCheckViews installed;
    return installed;
}

// A prompt that is open is not opened again by a rebuild of its screen. Each is held by what shows it, so
// a prompt torn down with its window does not count as open.
QPointer<QWidget> openConfigPage;
QPointer<Navigator> openUpdateDialog;

} // namespace

void AppCheckViews::install(AppCheckViews next) {
    views() = std::move(next);
}

const AppCheckViews& AppCheckViews::current() {
    return views();
}

ScreenRef::ScreenRef(ProviderContainer& container, QWidget* screen, std::function<void()> rebuild)
    : m_container(container), m_screen(screen), m_rebuild(std::move(rebuild)) {}

// Several requests within one turn of the event loop end in a single rebuild. The flag is cleared
// before the rebuild runs, so a request made during it queues another. The timer is bound to the
// screen and lapses with it, but it captures this object, which must live as long as the screen.
void ScreenRef::scheduleRebuild() {
    if (m_rebuildQueued || !m_screen)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, m_screen, [this] {
        m_rebuildQueued = false;
        m_rebuild();
    });
}

QCoro::Task<void> checkUpdateApp(ScreenRef& ref, QWidget* context) {
    if (kUpdateAppShown)
        co_return;
    const QPointer<QWidget> screen = ref.screen();
    const QPointer<QWidget> caller = context;
    try {
        co_await sleepFor(0ms);
        if (!screen || !caller || kUpdateAppShown || openUpdateDialog)
            co_return;
        const auto decision = ref.container().read(useFirebaseProvider) ? ref.watch(checkUpdateAppProvider)
                                                                        : ref.watch(checkUpdateAppWindowsProvider);
        // No prompt appears while the answer is loading, after it failed, or when no update is
        // enabled.
        if (decision.isLoading() || decision.hasError() || !decision.hasValue() || !decision.value().isEnable)
            co_return;
        const AppCheckViews& current = AppCheckViews::current();
        Navigator* navigator = Navigator::of(caller);
        // A required update leaves no way back: the stack is emptied down to its root and the root
        // is replaced. The flag is set first, so a run started in between stops early.
        if (decision.value().isRequired) {
            kUpdateAppShown = true;
            navigator->popToRoot();
            startDetached(navigator->pushReplacementRoute(defaultPage(current.updatePage())));
            co_return;
        }
        openUpdateDialog = navigator;
        // Clears the pointer on every way out, an exception included, so that a later run can ask
        // again.
        const auto reopen = qScopeGuard([] { openUpdateDialog = nullptr; });
        const std::optional<bool> accepted = co_await current.confirm(
            caller, QStringLiteral("Cập nhật phần mềm"), QStringLiteral("Đã có phiên bản mới, hãy cập nhật ngay"),
            QStringLiteral("Cập nhật ngay").toUpper());
        // A dialog closed without an answer counts as a refusal, and kUpdateAppShown then stays
        // false.
        if (accepted.value_or(false)) {
            kUpdateAppShown = true;
            startDetached(Navigator::of(caller)->pushRoute(defaultPage(current.updatePage())));
        }
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The update prompt failed"), std::current_exception());
    }
}

QCoro::Task<void> checkConfigApi(ScreenRef& ref, QWidget* context) {
    const QPointer<QWidget> screen = ref.screen();
    const QPointer<QWidget> caller = context;
    // Taken before the waits, so the last step does not go through ref once the page has closed.
    ProviderContainer* container = &ref.container();
    try {
        co_await sleepFor(0ms);
        if (!screen || !caller || openConfigPage || ref.watch(checkConfigApiProvider))
            co_return;
        openConfigPage = AppCheckViews::current().configPage(true);
        const auto reopen = qScopeGuard([] { openConfigPage = nullptr; });
        co_await push(caller, openConfigPage.data());
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The server configuration prompt failed"), std::current_exception());
        co_return;
    }
    // Reached only after the configuration page was shown and closed; the early exits and the
    // failure branch return before it. This view is optional.
    if (const auto& updateLoginStyle = AppCheckViews::current().updateLoginStyle)
        updateLoginStyle(*container);
}

QCoro::Task<void> checkTypeOrder(QWidget* context) {
    if (kTypeOrderShown)
        co_return;
    const QPointer<QWidget> caller = context;
    co_await sleepFor(0ms);
    // The flag is tested again because two calls can both pass the first test before either
    // resumes. With online ordering off it stays false, so a later call looks again.
    if (kTypeOrderShown || !LocalStorage::getEnableOrderOnline() || !caller)
        co_return;
    AppCheckViews::current().orderTypeDialog(caller);
    kTypeOrderShown = true;
}
