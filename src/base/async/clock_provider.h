#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"

// The clock that screens tell time by; a test overrides it with one it moves by hand.
extern const Provider<std::shared_ptr<Clock>> clockProvider;
