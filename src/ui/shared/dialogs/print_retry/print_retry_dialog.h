#pragma once

#include "core/services/print_retry_engine.h"

class QWidget;

// Asks "try printing again" with the confirmation dialog over the context's screen: one action, no cancel
// button, and neither a tap outside nor the back action closes it.
PrintRetryAsk printRetryDialog(QWidget* context);
