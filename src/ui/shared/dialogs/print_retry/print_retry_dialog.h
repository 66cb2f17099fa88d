#pragma once

#include "core/services/print_retry_engine.h"

class QWidget;

// Asks "try printing again" with the confirmation dialog over the context's window: one action, no cancel
// button, and neither a tap outside nor the back action closes it. The context may close meanwhile; the
// question still shows while the window lives.
PrintRetryAsk printRetryDialog(QWidget* context);
