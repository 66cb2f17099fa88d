#pragma once

#include "base/state/provider.h"
#include "core/services/host_ping.h"

// How screens, repositories and the REST client ask whether a host answers: the system ping unless a
// container overrides it.
extern const Provider<HostPing> hostPingProvider;
