#pragma once

#include "base/state/provider.h"

#include <functional>

// Starts a reload of the menu without waiting for it (the menu's init, of the menu state that the home
// page holds).
extern const Provider<std::function<void()>> menuReloadProvider;
