#pragma once

#include "base/state/provider.h"

#include <QString>

// The host and port of the stored server address.
extern const Provider<QString> configIpWithPortProvider;
