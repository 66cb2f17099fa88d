#include "core/storages/app_helper.h"

#include "configs/app_config.h"
#include "core/storages/local_storage.h"

QCoro::Task<void> AppHelper::initTokenAndTypeOrder(bool refreshTypeOrder) {
    try {
        kAppToken = LocalStorage::getToken();
        kAppMakeDeviceId = LocalStorage::getMakeDeviceId();
        if (refreshTypeOrder)
            co_await LocalStorage::setTypeOrderWaiter(appConfig().typeOrderAtRestaurant);
        kAppTypeOrder = LocalStorage::getTypeOrderWaiter();
    } catch (...) {
    }
}
