/*
 * Provides the host and port cut from the stored server address. It follows the address setting,
 * so a newly stored address reaches the code that watches this provider, without a restart.
 */
#include "core/storages/ip_config_provider.h"

#include "core/storages/ip_config_helper.h"
#include "core/storages/local_storage.h"
#include "core/storages/ip_config_helper.h"
#include "core/storages/settings.h"
#include "core/storages/settings_changes.h"

const Provider<QString> configIpWithPortProvider{QStringLiteral("configIpWithPortProvider"), [](Ref& ref) {
                                                     followSettings(ref, settings::apiUrlConfig);
                                                     return IPConfigHelper::getIPWithPort(LocalStorage::getApiUrl());
                                                 }};
