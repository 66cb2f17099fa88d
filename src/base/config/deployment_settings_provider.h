#pragma once

#include "base/config/deployment_settings.h"
#include "base/state/provider.h"

// The deployment settings of this run: read from the file at the first read and kept for the container's
// life. Tests override it with the settings they need.
extern const Provider<DeploymentSettings> deploymentSettingsProvider;
