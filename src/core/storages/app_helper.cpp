#include "core/storages/app_helper.h"

#include "base/config/app_config.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"

void AppHelper::initTokenAndTypeOrder(bool refreshTypeOrder) {
    try {
        if (refreshTypeOrder)
            LocalStorage::setTypeOrderWaiter(appConfig().typeOrderAtRestaurant);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The login context is not read"), std::current_exception());
    }
}
