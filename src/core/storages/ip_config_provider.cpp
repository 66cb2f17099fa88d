#include "core/storages/ip_config_provider.h"

#include "core/storages/ip_config_helper.h"
#include "core/storages/local_storage.h"

const Provider<QString> configIpWithPortProvider{QStringLiteral("configIpWithPortProvider"), [](Ref&) {
                                                     return IPConfigHelper::getIPWithPort(LocalStorage::getApiUrl());
                                                 }};
