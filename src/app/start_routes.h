#pragma once

#include "base/state/provider_container.h"

#include <vector>

// Which page each route of the start-up road builds (ui/kit/start_routes.h): the login page behind its
// prompts, the home page, the bootstrap page and the configuration page. The app's container is made with
// them.
std::vector<ProviderOverride> startRouteOverrides();
