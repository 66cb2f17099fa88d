/*
 * Writes the configured at-restaurant order type to LocalStorage, or nothing without the flag.
 */
#include "core/storages/app_helper.h"

#include "base/config/app_config.h"
#include "core/storages/local_storage.h"

void AppHelper::initTokenAndTypeOrder(bool refreshTypeOrder) {
    if (refreshTypeOrder)
        LocalStorage::setTypeOrderWaiter(appConfig().typeOrderAtRestaurant);
}
