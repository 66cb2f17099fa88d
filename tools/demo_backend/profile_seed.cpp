#include "profile_seed.h"

#include "base/config/deployment_settings.h"
#include "core/storages/local_storage.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <QCoro/QCoroTask>

#include <exception>
#include <stdexcept>

namespace demo {

namespace {

// Points the maker's services (update files, error reports, Firestore) at the demo back end, so that
// the start-up checks answer at once instead of waiting on hosts that loopback cannot reach.
void writeDeploymentSettings(const QString& address) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    QSettings ini(QDir(folder).filePath(DeploymentSettings::fileName()), QSettings::IniFormat);
    ini.setValue(QStringLiteral("web/static_json_host"), address);
    ini.setValue(QStringLiteral("telegram/api_url"), address);
    ini.setValue(QStringLiteral("firebase/firestore_url"), address);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error("the deployment settings cannot be written");
}

QCoro::Task<void> seed(QString address) {
    writeDeploymentSettings(address);
    auto opening = LocalStorage::initialize();
    co_await std::move(opening);
    LocalStorage::changeServerConfig(address, LocalStorage::getStyle(), true, std::nullopt);
    auto loggingOut = LocalStorage::logout();
    co_await std::move(loggingOut);
}

QCoro::Task<bool> seedCaught(QString address) {
    try {
        auto seeding = seed(std::move(address));
        co_await std::move(seeding);
        co_return true;
    } catch (const std::exception& error) {
        qCritical("demo: cannot seed the profile: %s", error.what());
    }
    co_return false;
}

} // namespace

int seedProfile(const QString& address) {
    return QCoro::waitFor(seedCaught(address)) ? 0 : 1;
}

} // namespace demo
