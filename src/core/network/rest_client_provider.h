#pragma once

#include "core/network/rest_client.h"
#include "core/state/provider.h"

#include <memory>

// The client the repositories send through: the client of the whole run unless a container overrides it.
extern const Provider<std::shared_ptr<RestClient>> restClientProvider;
