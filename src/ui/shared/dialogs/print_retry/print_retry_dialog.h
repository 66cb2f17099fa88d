#pragma once

#include "core/services/print_retry_engine.h"

class QWidget;

// Asks "try printing again" with the confirmation dialog over the context's window. A ticket that surely did not
// print has one action, and neither a tap outside nor the back action closes the question. A ticket that may have
// printed also offers the waiter's word that it did, which Enter presses; Escape or a close of the window leave it
// unprinted again, so that only a deliberate press prints twice. The context may close meanwhile; the question
// still shows while the window lives.
PrintRetryAsk printRetryDialog(QWidget* context);
