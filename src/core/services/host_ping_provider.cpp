/*
 * Offers LocalNetworkService::checkPrinter as the HostPing that the app uses by default.
 */
#include "core/services/host_ping_provider.h"

#include "core/services/local_network_service.h"

const Provider<HostPing> hostPingProvider{QStringLiteral("hostPingProvider"), [](Ref&) -> HostPing {
                                              return LocalNetworkService::checkPrinter;
                                          }};
