#pragma once

#include "base/config/deployment_settings_provider.h"
#include "base/state/provider_container.h"

#include <utility>

namespace zanthor::test {

// A container override that gives these deployment settings instead of the file's.
inline ProviderOverride deploymentOverride(DeploymentSettings settings) {
    return override(deploymentSettingsProvider, [settings = std::move(settings)](Ref&) { return settings; });
}

} // namespace zanthor::test
