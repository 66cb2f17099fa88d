#include "app/app_launcher.h"

#include "app/my_app.h"
#include "base/async/exception_text.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "ui/pages/bootstrap/bootstrap_page.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QThreadPool>

namespace {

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

} // namespace

QCoro::Task<MyApp*> launchApp(ProviderContainer& container, StartupServices services, StartupResult* result) {
    loadFontDatabase();
    try {
        AppStartup startup(std::move(services));
        auto initializing = startup.initializeApp();
        co_await std::move(initializing);
        if (result)
            *result = startup.result();
    } catch (...) {
        logFailure(lcApp, QStringLiteral("Start-up failed"), std::current_exception());
        showStartupError(exceptionText(std::current_exception()));
        co_return nullptr;
    }
    auto* root = new MyApp(container, [](ProviderContainer& ref) { return new BootstrapPage(ref); });
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->show();
    co_return root;
}
