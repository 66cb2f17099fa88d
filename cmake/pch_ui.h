#pragma once

#include "pch_base.h"

#include <QtNetwork>
#include <QtWidgets>
