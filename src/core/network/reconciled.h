#pragma once

#include "core/network/call_outcome.h"

#include <QString>

// What the server's state, read back, says of a change whose outcome was unknown: it arrived, it is proven
// not to have arrived, or the read-back could not tell.
enum class Reconciled { arrived, notArrived, stillUnknown };

// The text for a change that did not arrive, or whose arrival could not be checked.
QString reconciledText(Reconciled reconciled);
// How the change ended for the back end: not sent once proven absent, else still unknown.
CallOutcome reconciledOutcome(Reconciled reconciled);
// Throws the AppException of a change that did not arrive or is still unknown: its text and outcome.
[[noreturn]] void throwUntold(Reconciled reconciled);
