#pragma once

#include "core/state/provider.h"

#include <functional>

// Starts a reload of the menu without waiting for it (the menu's init). The menu screen supplies it;
// until then it does nothing.
extern const Provider<std::function<void()>> menuReloadProvider;
