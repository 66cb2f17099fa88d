#include "profile_seed.h"

#include "core/storages/local_storage.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace demo {

namespace {

QCoro::Task<void> seed(QString address) {
    co_await LocalStorage::initialize();
    LocalStorage::changeServerConfig(address, LocalStorage::getStyle(), true, std::nullopt);
    co_await LocalStorage::logout();
}

QCoro::Task<bool> seedCaught(QString address) {
    try {
        co_await seed(std::move(address));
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
