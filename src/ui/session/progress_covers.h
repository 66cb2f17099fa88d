#pragma once

#include "ui/session/home_event.h"
#include "ui/session/operation_covers.h"

// The covers of the operations the home page shows.
using ProgressCover = OperationCover<HomeEvent>;
using ProgressCovers = OperationCovers<HomeEvent>;
