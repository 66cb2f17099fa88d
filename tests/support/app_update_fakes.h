#pragma once

#include "core/network/app_exception.h"
#include "models/app_update_model.h"

#include <QCoro/QCoroTask>

namespace zanthor::test {

// The update check of a device without network: it fails, so no release is offered.
inline QCoro::Task<AppUpdateModel> noRelease() {
    throw AppException(QStringLiteral("Không có mạng"));
    co_return {};
}

} // namespace zanthor::test
