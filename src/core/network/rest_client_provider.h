#pragma once

#include "base/state/provider.h"
#include "core/network/rest_client.h"

#include <memory>

// The client the repositories send through: its own HTTP client, the login context of the settings store, the
// container's host ping and the error reports of the container's report service.
extern const Provider<std::shared_ptr<RestClient>> restClientProvider;
