#pragma once

#include "base/state/provider.h"

// The stored style: reading it applies its palette, and it follows the setting, so the palette changes
// with the stored style while something listens (the main window does).
extern const Provider<int> appStyleProvider;
