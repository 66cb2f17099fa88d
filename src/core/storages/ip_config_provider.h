#pragma once

#include "core/state/provider.h"

#include <QString>

// The host and port of the stored server address, kept until invalidated.
extern const Provider<QString> configIpWithPortProvider;
