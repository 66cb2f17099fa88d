#pragma once

#include "core/network/rest_client.h"
#include "core/state/provider.h"

#include <memory>

// The client the repositories send through, one for the container's whole life: its own HTTP client, the
// login context of the settings store, the container's host ping and the run's error reports.
extern const Provider<std::shared_ptr<RestClient>> restClientProvider;
