#include "core/network/settle_reads.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/late_reply.h"
#include "core/network/within_limit.h"

#include <QScopeGuard>
#include <QTimer>

#include <coroutine>
#include <utility>

namespace {

// What the late reply of a change proves: a 2xx that it arrived, a refusal (4xx) that it was not carried out. A
// 5xx, no answer or none yet proves nothing.
std::optional<Reconciled> lateVerdict(const LateReply* late) {
    if (!late || late->state() != LateReply::State::arrived)
        return std::nullopt;
    const int status = late->reply().statusCode;
    if (status >= 200 && status < 300)
        return Reconciled::arrived;
    if (status >= 400 && status < 500)
        return Reconciled::notArrived;
    return std::nullopt;
}

// The end of a wait between reads: the clock's step, or a late reply that proves something, whichever comes
// first. It resumes the waiting coroutine once, on the event loop.
struct StepEnd {
    std::coroutine_handle<> waiting;
    bool reached = false;
    std::exception_ptr failure;

    void reach() {
        reached = true;
        QTimer::singleShot(0, [handle = std::exchange(waiting, nullptr)] {
            if (handle)
                handle.resume();
        });
    }
};

struct StepEndAwaiter {
    std::shared_ptr<StepEnd> end;

    bool await_ready() const noexcept { return end->reached; }
    void await_suspend(std::coroutine_handle<> handle) { end->waiting = handle; }
    void await_resume() const {
        if (end->failure)
            std::rethrow_exception(end->failure);
    }
};

// The clock's step, ending `end`. A step that outlives its wait (the late reply came first) ends nothing more.
QCoro::Task<> sleepStep(Clock* clock, std::chrono::milliseconds step, std::shared_ptr<StepEnd> end) {
    try {
        auto sleeping = clock->sleepFor(step);
        co_await std::move(sleeping);
    } catch (...) {
        end->failure = std::current_exception();
    }
    if (!end->reached)
        end->reach();
}

// Waits the step between reads, or less when the late reply proves something first; the clock's wait then runs
// on by itself to its end.
QCoro::Task<> waitBetweenReads(std::shared_ptr<Clock> clock, std::chrono::milliseconds step,
                               std::shared_ptr<LateReply> late) {
    if (!late) {
        auto sleeping = clock->sleepFor(step);
        co_await std::move(sleeping);
        co_return;
    }
    if (lateVerdict(late.get()))
        co_return;
    auto end = std::make_shared<StepEnd>();
    const QMetaObject::Connection proving =
        QObject::connect(late.get(), &LateReply::settled, late.get(), [raw = late.get(), end] {
            if (lateVerdict(raw) && !end->reached)
                end->reach();
        });
    const auto disconnecting = qScopeGuard([proving] { QObject::disconnect(proving); });
    startDetached(sleepStep(clock.get(), step, end));
    StepEndAwaiter ended{end};
    co_await ended;
}

} // namespace

QCoro::Task<Reconciled> readWithin(ReadBack readBack, std::chrono::milliseconds limit) {
    auto reading = withinLimit<Reconciled>(std::move(readBack), limit);
    co_return co_await std::move(reading);
}

std::optional<Reconciled> lateVerdict(const std::exception_ptr& failure) {
    return lateVerdict(lateReplyOf(failure).get());
}

bool lateReplyAwaited(const std::exception_ptr& failure) {
    const std::shared_ptr<LateReply> late = lateReplyOf(failure);
    return late && late->state() == LateReply::State::pending;
}

QCoro::Task<Reconciled> readBackWithin(ReadBack readBack, SettleWindow window, std::shared_ptr<Clock> clock,
                                       DateTime sentAt, std::exception_ptr failure) {
    const std::shared_ptr<LateReply> late = lateReplyOf(failure);
    const DateTime provenAbsentFrom = window.absentProvableFrom(sentAt);
    for (int read = 0; read < window.reads; ++read) {
        if (read > 0) {
            auto waiting = waitBetweenReads(clock, window.step, late);
            co_await std::move(waiting);
        }
        if (const std::optional<Reconciled> proven = lateVerdict(late.get()))
            co_return *proven;
        try {
            auto reading = readWithin(readBack, window.readLimit);
            const Reconciled found = co_await std::move(reading);
            if (found != Reconciled::notArrived)
                co_return found;
            if (clock->now() >= provenAbsentFrom)
                co_return lateVerdict(late.get()).value_or(Reconciled::notArrived);
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A change was not read back"), std::current_exception());
        }
    }
    co_return lateVerdict(late.get()).value_or(Reconciled::stillUnknown);
}
