#pragma once

#include "base/async/clock.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/change_result.h"
#include "core/changes/pending_changes.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// What one read-back of a change found: the verdict and, when it arrived, what the back end holds of it.
template <class Reply>
struct Evidence {
    Reconciled verdict = Reconciled::stillUnknown;
    std::optional<Reply> found;
};

// One kind of change that reaches the back end, as the engine runs it: what is sent, which read gives evidence
// and what arrival writes on the device. R is the record of what was sent (with its `sentAt`), Reply what the
// back end answers.
template <class R, class Reply>
struct ChangeRule {
    PendingChanges<R> store;
    QString subject;
    // The intention to record, with the baseline its read-backs compare against; when it fails nothing goes.
    std::function<QCoro::Task<R>()> intend;
    std::function<QCoro::Task<Reply>(R change)> send;
    // One read of the back end's state for the change.
    std::function<QCoro::Task<Evidence<Reply>>(R change)> readBack;
    // What a late reply of the send holds; none when it does not read (a read-back may still find the change).
    std::function<std::optional<Reply>(const std::exception_ptr& failure)> lateReply;
    // What arrival writes on the device, in one transaction with the record: forgotten, or kept as arrived while
    // a follow-up (a ticket, the paid clean-up) is due. None forgets the record.
    std::function<void(const R& change, const std::optional<Reply>& reply)> arrived;
    // Told when the engine starts reading the back end.
    std::function<void()> onChecking;
};

// The late reply that a change's unknown send may still get, kept for the later presses of that change.
void rememberLateFailure(const QString& kind, const QString& subject, const DateTime& sentAt,
                         const std::exception_ptr& failure);
std::exception_ptr lateFailureOf(const QString& kind, const QString& subject, const DateTime& sentAt);
// Drops what is kept of the subject's earlier sends: a new intention is recorded.
void forgetLateFailures(const QString& kind, const QString& subject);
// Logs the person's answer for a change whose outcome evidence could not tell.
void logChangeAnswer(const QString& kind, const QString& subject, bool arrived);

namespace change_engine_detail {

template <class R, class Reply>
void applyArrival(const ChangeRule<R, Reply>& rule, const R& change, const std::optional<Reply>& reply) {
    try {
        if (rule.arrived)
            rule.arrived(change, reply);
        else
            rule.store.forget(rule.subject);
    } catch (...) {
        // The record stays as sent: the next press reads the change back and sends nothing.
        logFailure(lcCore, QStringLiteral("A %1 that arrived was not written").arg(rule.store.kind()),
                   std::current_exception());
    }
}

// Reads the change back over the window; settles it as arrived (written at once) or absent (forgotten), or leaves
// it pending.
template <class R, class Reply>
QCoro::Task<ChangeResult<R, Reply>> settle(ChangeRule<R, Reply> rule, SettleWindow window, std::shared_ptr<Clock> clock,
                                           R change, std::exception_ptr failure) {
    if (!failure)
        failure = lateFailureOf(rule.store.kind(), rule.subject, change.sentAt);
    if (rule.onChecking)
        rule.onChecking();
    const auto found = std::make_shared<std::optional<Reply>>();
    const auto readBack = rule.readBack;
    auto reading = readBackWithin(
        [readBack, change, found]() -> QCoro::Task<Reconciled> {
            auto reading = readBack(change);
            Evidence<Reply> evidence = co_await std::move(reading);
            if (evidence.found)
                *found = std::move(evidence.found);
            co_return evidence.verdict;
        },
        window, clock, change.sentAt, failure);
    const Reconciled reconciled = co_await std::move(reading);
    ChangeResult<R, Reply> result{.change = change, .failure = failure};
    if (reconciled == Reconciled::arrived) {
        result.end = ChangeEnd::arrived;
        result.reply = *found;
        if (!result.reply && rule.lateReply)
            result.reply = rule.lateReply(failure);
        applyArrival(rule, change, result.reply);
    } else if (reconciled == Reconciled::notArrived) {
        result.end = ChangeEnd::notArrived;
        rule.store.forgetSettled(rule.subject);
    } else {
        result.end = ChangeEnd::unknown;
        if (failure)
            rememberLateFailure(rule.store.kind(), rule.subject, change.sentAt, failure);
    }
    co_return result;
}

} // namespace change_engine_detail

// Carries a change out at most once per intention. A change already pending for the subject is settled instead
// and nothing new is sent: one that arrived has only its follow-up due, one whose outcome is unknown is read back.
// Otherwise the intention is recorded, then sent: its reply writes its arrival, a refusal forgets it, an unknown
// outcome is read back over the window. A record that cannot be read ends as unknown, for the person to answer.
template <class R, class Reply>
QCoro::Task<ChangeResult<R, Reply>> runChange(ChangeRule<R, Reply> rule, SettleWindow window,
                                              std::shared_ptr<Clock> clock) {
    std::optional<Pending<R>> pending;
    try {
        pending = rule.store.findPending(rule.subject);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("A pending %1 was not read").arg(rule.store.kind()),
                   std::current_exception());
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::unknown, .earlier = true};
    }
    if (pending && pending->arrived)
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::arrived, .change = pending->change, .earlier = true};
    if (pending) {
        auto settling = change_engine_detail::settle(rule, window, clock, pending->change, nullptr);
        ChangeResult<R, Reply> result = co_await std::move(settling);
        result.earlier = true;
        co_return result;
    }
    auto intending = rule.intend();
    const R change = co_await std::move(intending);
    forgetLateFailures(rule.store.kind(), rule.subject);
    rule.store.record(rule.subject, change);
    std::exception_ptr failure;
    try {
        auto sending = rule.send(change);
        Reply reply = co_await std::move(sending);
        change_engine_detail::applyArrival(rule, change, std::optional<Reply>(reply));
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::arrived, .change = change, .reply = std::move(reply)};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure)) {
        rule.store.forgetSettled(rule.subject);
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::refused, .change = change, .failure = failure};
    }
    auto settling = change_engine_detail::settle(rule, window, clock, change, failure);
    co_return co_await std::move(settling);
}

// The person's answer for the subject's pending change that evidence could not settle: arrived writes its
// arrival as a reply would, not arrived forgets it so that the next press sends again. Logged either way. Fails
// when the store refuses.
template <class R, class Reply>
void answerChange(const ChangeRule<R, Reply>& rule, bool arrived) {
    logChangeAnswer(rule.store.kind(), rule.subject, arrived);
    std::optional<R> change;
    try {
        change = rule.store.find(rule.subject);
    } catch (...) {
        // A record that cannot be read is only forgotten.
        logFailure(lcCore, QStringLiteral("An answered %1 was not read").arg(rule.store.kind()),
                   std::current_exception());
    }
    if (arrived && change && rule.arrived)
        rule.arrived(*change, std::nullopt);
    else
        rule.store.forget(rule.subject);
}
