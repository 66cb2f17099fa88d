/*
 * Loads the settings through the search paths, so the application and organisation names must be
 * set before the first read.
 */
#include "base/config/deployment_settings_provider.h"

const Provider<DeploymentSettings> deploymentSettingsProvider{QStringLiteral("deploymentSettingsProvider"), [](Ref&) {
                                                                  return DeploymentSettings::load();
                                                              }};
