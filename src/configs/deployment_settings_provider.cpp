/*
 * Defines the provider whose value comes from DeploymentSettings::load(); its callback ignores the
 * Ref, so it reads no other provider.
 */
#include "configs/deployment_settings_provider.h"

const Provider<DeploymentSettings> deploymentSettingsProvider{QStringLiteral("deploymentSettingsProvider"), [](Ref&) {
                                                                  return DeploymentSettings::load();
                                                              }};
