#pragma once

#include "base/async/clock.h"
#include "base/records/date_time.h"
#include "core/network/reconciled.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

// One read of the server's state for a change whose outcome is unknown: arrived, absent, or a state that
// cannot be told ours (which ends the reads).
using ReadBack = std::function<QCoro::Task<Reconciled>()>;

// Reads the change back on the window's schedule. Absent counts only from a read made `window.bound` or more
// after `sentAt`; before that, and after reads that fail, the change is still unknown. The late reply that the
// failure of the change carries settles it before any read and ends the wait between reads when it comes: a
// 2xx as arrived, a refusal (4xx) as not arrived; a 5xx or no answer leaves the reads to decide.
QCoro::Task<Reconciled> readBackWithin(ReadBack readBack, SettleWindow window, std::shared_ptr<Clock> clock,
                                       DateTime sentAt, std::exception_ptr failure = {});

// The text for a change settled as absent ("not found", sent again by an explicit press) or still unknown.
QString settledText(Reconciled reconciled);
