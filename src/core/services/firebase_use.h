#pragma once

#include "base/state/provider.h"

// Whether this run uses Firebase: the stored switch as start-up left it (nothing changes it later); false
// when the settings cannot be read. Read after start-up; tests override it.
extern const Provider<bool> useFirebaseProvider;
