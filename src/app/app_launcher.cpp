#include "app/app_launcher.h"

#include "app/my_app.h"
#include "base/async/exception_text.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "ui/kit/after_first_frame.h"
#include "ui/pages/bootstrap/bootstrap_page.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFuture>
#include <QMessageBox>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <chrono>

namespace {

// A window that is not painted by then (one started minimised) starts anyway.
constexpr std::chrono::milliseconds kLongestFirstFrameWait{500};

void showStartupError(const QString& detail) {
    // The stored language could not be read: the texts are those of the fallback language.
    if (S::currentLocaleName().isEmpty())
        S::load(Locale{MyApp::supportedLocales.first(), std::nullopt, std::nullopt});
    auto* box = new QMessageBox(QMessageBox::Critical, appConfig().name, S::current().appCannotStart(appConfig().name),
                                QMessageBox::Close);
    box->setObjectName(QStringLiteral("startupError"));
    box->setInformativeText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->open();
}

// The first text measured waits for the system's font list. Read now on a worker, it is ready by the time
// the first page is laid out, while start-up opens the settings.
void loadFontDatabase() {
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

// Ends once the first frame of the window is on screen, or after kLongestFirstFrameWait without one, or when
// the window goes.
QCoro::Task<void> firstFrameOf(QWidget* window) {
    auto shown = std::make_shared<QPromise<void>>();
    shown->start();
    auto finish = [shown] {
        if (!shown->future().isFinished())
            shown->finish();
    };
    runAfterFirstFrame(window, finish);
    QTimer::singleShot(kLongestFirstFrameWait, window, finish);
    QObject::connect(window, &QObject::destroyed, finish);
    QFuture<void> showing = shown->future();
    co_await showing;
}

} // namespace

QCoro::Task<MyApp*> launchApp(ProviderContainer& container, StartupServices services, StartupResult* result) {
    loadFontDatabase();
    // The window shows at once; start-up and the start page follow its first frame.
    const QPointer<MyApp> root = new MyApp;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->show();
    auto showing = firstFrameOf(root);
    co_await std::move(showing);
    try {
        AppStartup startup(std::move(services));
        auto initializing = startup.initializeApp();
        co_await std::move(initializing);
        if (result)
            *result = startup.result();
    } catch (...) {
        logFailure(lcApp, QStringLiteral("Start-up failed"), std::current_exception());
        delete root;
        showStartupError(exceptionText(std::current_exception()));
        co_return nullptr;
    }
    // Closed during start-up: the application ends with it.
    if (!root)
        co_return nullptr;
    root->start(container, [](ProviderContainer& ref) { return new BootstrapPage(ref); });
    co_return root;
}
