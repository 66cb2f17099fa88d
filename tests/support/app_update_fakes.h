#pragma once

#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/services/zanthor_web_service.h"

#include <QCoro/QCoroTask>

namespace zanthor::test {

// The update check of a device without network: it fails, so no release is offered.
inline ProviderOverride noReleaseOverride() {
    return override(zanthorWebLatesetVersionProvider, [](Ref&) -> QCoro::Task<AppUpdateModel> {
        throw AppException(QStringLiteral("Không có mạng"));
        co_return {};
    });
}

} // namespace zanthor::test
