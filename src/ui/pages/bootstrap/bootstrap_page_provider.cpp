/*
 * Runs the start-up checks in order and publishes each stage as page state. A run waits for the
 * stored secrets, applies the saved address and style, stops at needConfig if the address is
 * empty, prepares the reports and then chooses between ready and needLogin by the token. Each run
 * takes its own token from m_runs and compares it after each wait, so a newer run or
 * dropRunningCheck() silences the older one.
 */
#include "ui/pages/bootstrap/bootstrap_page_provider.h"

#include "base/async/exception_text.h"
#include "base/config/api_config.h"
#include "core/services/telegram_noti_service.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "ui/kit/style.h"

namespace {

// Takes the pointers by value, so the coroutine keeps both services alive across its waits. If the
// topic fails, init() is not reached and the exception ends up in the catch of initialize().
QCoro::Task<void> ensureTopicThenInitReports(std::shared_ptr<ZanthorWebService> web,
                                             std::shared_ptr<TelegramNotiService> reports) {
    auto fetching = web->ensureTelegramTopic();
    co_await fetching;
    auto initializing = reports->init();
    co_await initializing;
}

} // namespace

BootstrapServices BootstrapServices::standard(std::shared_ptr<ZanthorWebService> web,
                                              std::shared_ptr<TelegramNotiService> reports) {
    // The closure is called once by each run that gets this far, so it copies its pointers into
    // the task instead of moving them out.
    return {.prepareReports = [web = std::move(web), reports = std::move(reports)] {
        return ensureTopicThenInitReports(web, reports);
    }};
}

BootstrapPageNotifier::BootstrapPageNotifier(BootstrapServices services) : m_services(std::move(services)) {}

QCoro::Task<void> BootstrapPageNotifier::initialize() {
    const Generation::Token run = m_runs.next();
    const DisposalFlag flag = disposalFlag();
    // The flag is a local copy that can still be asked once the notifier is gone. It is tested
    // first, so m_runs is not touched after disposal.
    const auto overtaken = [&] {
        return flag.isDisposed() || !m_runs.isCurrent(run);
    };
    std::exception_ptr failure;
    try {
        // Works on a copy of the state, so the error texts of the last run stay in it; the page
        // hides them while loading.
        auto next = state();
        next.pageEvent = BootstrapStatus::loading;
        next.messageLoading = QStringLiteral("Kiểm tra config...");
        setState(next);
        // Every step after this one may read the token or the login.
        auto readingSecrets = LocalStorage::secretsRead();
        co_await readingSecrets;
        if (overtaken())
            co_return;

        const QString address = LocalStorage::getApiUrl();
        ApiConfig::changeApi(address);
        CustomStyle::updateStyle(LocalStorage::getStyle());
        if (address.isEmpty()) {
            next = state();
            next.pageEvent = BootstrapStatus::needConfig;
            next.messageError = QStringLiteral("needConfig");
            setState(next);
            co_return;
        }

        auto preparing = m_services.prepareReports();
        co_await preparing;
        if (overtaken())
            co_return;

        next = state();
        next.messageLoading = QStringLiteral("Kiểm tra trạng thái tài khoản...");
        setState(next);

        const bool hasToken = !LocalStorage::getToken().isEmpty();
        // Replaces the whole state in one step. An empty token gives needLogin, any other gives
        // ready.
        setState({.pageEvent = hasToken ? BootstrapStatus::ready : BootstrapStatus::needLogin,
                  .messageLoading = QStringLiteral("Hoàn tất!"),
                  .messageError = QStringLiteral("Kiểm tra hoàn tất!"),
                  .titleError = QStringLiteral("🤝")});
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure of an overtaken run is dropped, or it would put the error status over the state of
    // the newer run.
    if (!failure || overtaken())
        co_return;
    auto next = state();
    next.pageEvent = BootstrapStatus::error;
    next.messageError = exceptionText(failure);
    next.titleError = QStringLiteral("Lỗi khởi tạo ứng dụng");
    setState(next);
}

const Provider<std::shared_ptr<BootstrapPageNotifier>> bootstrapPageProvider{
    "bootstrapPageProvider", [](Ref& ref) {
        return std::make_shared<BootstrapPageNotifier>(
            BootstrapServices::standard(ref.read(zanthorWebServiceProvider), ref.read(telegramNotiServiceProvider)));
    }};
