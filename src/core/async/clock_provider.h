#pragma once

#include "core/async/clock.h"
#include "core/state/provider.h"

// The clock that screens tell time by; a test overrides it with one it moves by hand.
extern const Provider<std::shared_ptr<Clock>> clockProvider;
