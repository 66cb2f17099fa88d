#pragma once

#include "base/async/clock.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/date_time.h"
#include "base/records/json.h"
#include "base/records/record.h"
#include "core/network/app_exception.h"
#include "core/network/late_reply.h"
#include "core/network/reconciled.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One read of the server's state for a change whose outcome is unknown: arrived, absent, or a state that
// cannot be told ours (which ends the reads).
using ReadBack = std::function<QCoro::Task<Reconciled>()>;

// Reads the change back on the window's schedule. Absent counts only from a read made `window.bound` or more
// after `sentAt`; before that, and after reads that fail, the change is still unknown. The late reply that the
// failure of the change carries settles it before any read and ends the wait between reads when it comes: a
// 2xx as arrived, a refusal (4xx) as not arrived; a 5xx or no answer leaves the reads to decide.
QCoro::Task<Reconciled> readBackWithin(ReadBack readBack, SettleWindow window, std::shared_ptr<Clock> clock,
                                       DateTime sentAt, std::exception_ptr failure = {});

// One read, failing when it has not answered within the limit; a read that outlives it runs on and is dropped.
QCoro::Task<Reconciled> readWithin(ReadBack readBack, std::chrono::milliseconds limit);
// What the late reply of a change's failure proves: a 2xx that it arrived, a refusal (4xx) that it was not carried
// out; none when it proves nothing or has not come.
std::optional<Reconciled> lateVerdict(const std::exception_ptr& failure);
// Whether the change's reply may still come: the client still listens for it.
bool lateReplyAwaited(const std::exception_ptr& failure);

// The text for a change settled as absent ("not found", sent again by an explicit press) or still unknown.
QString settledText(Reconciled reconciled);

// The record that the late reply of a change holds, when that reply came and reads; none otherwise.
template <class R>
std::optional<R> lateReplyRecord(const std::exception_ptr& failure) {
    const std::shared_ptr<LateReply> late = lateReplyOf(failure);
    if (!late || late->state() != LateReply::State::arrived)
        return std::nullopt;
    try {
        return recordFromJson<R>(parseJson(late->reply().text()));
    } catch (...) {
        logFailure(lcCore, QStringLiteral("A late reply was not read"), std::current_exception());
        return std::nullopt;
    }
}
