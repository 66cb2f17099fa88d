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
    // What the read found, as staff read it ("the order's history has no such round after round 3").
    QString finding;
    // The read rules out that the change was not carried out, though it cannot prove that it was (a bill whose order
    // left the open orders): the answer "it did not" is neither offered nor taken.
    bool absentRuledOut = false;
};

// What the last read-back of a subject's pending change found, for the question that names it.
struct ChangeFinding {
    QString text;
    bool absentRuledOut = false;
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
    // The server and account the change is made in (those chosen when the person pressed); none takes those chosen
    // when the engine starts. Its record, its arrival and its answer are written there, and only that server's
    // back end is read for it.
    std::optional<LocalStorage::KeptScopes> scopes;
};

// The late reply that a change's unknown send may still get, kept for the later presses of that change.
void rememberLateFailure(const QString& kind, const QString& subject, const DateTime& sentAt,
                         const std::exception_ptr& failure);
std::exception_ptr lateFailureOf(const QString& kind, const QString& subject, const DateTime& sentAt);
// Drops what is kept of the subject's earlier sends: a new intention is recorded.
void forgetLateFailures(const QString& kind, const QString& subject);
// Logs the person's answer for a change whose outcome evidence could not tell.
void logChangeAnswer(const QString& kind, const QString& subject, bool arrived);
// What the last read-back of the subject's change found; kept while the app runs, dropped with a new intention. Once a
// read ruled absence out, that finding stays.
void rememberFinding(const QString& kind, const QString& subject, ChangeFinding finding);
ChangeFinding lastFindingOf(const QString& kind, const QString& subject);
// The failure of a change not sent because another account or server was chosen while it was prepared.
std::exception_ptr scopeLeftFailure();
// Why an answer "it did not" is not taken: the change's reply may still come, or the back end was not read.
QString replyAwaitedText();
QString evidenceUnreadText();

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

// One read of the change for the read-back schedule, keeping what it found. While another server is chosen, its back
// end says nothing of the change: nothing is read, or what was read is not taken.
template <class R, class Reply>
ReadBack evidenceRead(std::function<QCoro::Task<Evidence<Reply>>(R change)> readBack, R change,
                      std::shared_ptr<std::optional<Reply>> found, std::shared_ptr<ChangeFinding> finding,
                      QString server) {
    return [readBack, change, found, finding, server]() -> QCoro::Task<Reconciled> {
        if (LocalStorage::chosenScopes().server != server)
            co_return Reconciled::stillUnknown;
        auto reading = readBack(change);
        Evidence<Reply> evidence = co_await std::move(reading);
        if (LocalStorage::chosenScopes().server != server)
            co_return Reconciled::stillUnknown;
        if (evidence.found)
            *found = std::move(evidence.found);
        *finding = ChangeFinding{.text = evidence.finding, .absentRuledOut = evidence.absentRuledOut};
        co_return evidence.verdict;
    };
}

// What evidence settled before an answer was written: the arrival written (with the reply found, else the late
// reply's), or the change forgotten; its late replies are dropped either way.
template <class R, class Reply>
AnswerOutcome settledBeforeAnswer(const ChangeRule<R, Reply>& rule, const R& change, Reconciled verdict,
                                  std::optional<Reply> reply, const std::exception_ptr& failure, QString finding) {
    if (verdict == Reconciled::arrived) {
        if (!reply && rule.lateReply)
            reply = rule.lateReply(failure);
        applyArrival(rule, change, reply);
    } else {
        rule.store.forgetSettled(rule.subject);
    }
    forgetLateFailures(rule.store.kind(), rule.subject);
    return {.end = verdict == Reconciled::arrived ? AnswerEnd::foundArrived : AnswerEnd::foundAbsent,
            .finding = std::move(finding)};
}

// Reads the change back over the window; settles it as arrived (written at once) or absent (forgotten), or leaves
// it pending.
template <class R, class Reply>
QCoro::Task<ChangeResult<R, Reply>> settle(ChangeRule<R, Reply> rule, SettleWindow window, std::shared_ptr<Clock> clock,
                                           R change, std::exception_ptr failure, LocalStorage::KeptScopes scopes) {
    if (!failure) {
        const LocalStorage::ScopePin pin(scopes);
        failure = lateFailureOf(rule.store.kind(), rule.subject, change.sentAt);
    }
    if (rule.onChecking)
        rule.onChecking();
    const auto found = std::make_shared<std::optional<Reply>>();
    const auto finding = std::make_shared<ChangeFinding>();
    auto reading = readBackWithin(evidenceRead(rule.readBack, change, found, finding, scopes.server), window, clock,
                                  change.sentAt, failure);
    Reconciled reconciled = co_await std::move(reading);
    const LocalStorage::ScopePin pin(scopes);
    rememberFinding(rule.store.kind(), rule.subject, *finding);
    // A read that finds nothing after one that ruled absence out proves nothing: what it found was closed since.
    if (reconciled == Reconciled::notArrived && !lateVerdict(failure) &&
        lastFindingOf(rule.store.kind(), rule.subject).absentRuledOut)
        reconciled = Reconciled::stillUnknown;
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
    // Every step after an await writes in the scopes of the change, held only until the next await.
    const LocalStorage::KeptScopes scopes = rule.scopes.value_or(LocalStorage::chosenScopes());
    std::optional<Pending<R>> pending;
    try {
        const LocalStorage::ScopePin pin(scopes);
        pending = rule.store.findPending(rule.subject);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("A pending %1 was not read").arg(rule.store.kind()),
                   std::current_exception());
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::unknown, .earlier = true};
    }
    if (pending && pending->arrived)
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::arrived, .change = pending->change, .earlier = true};
    if (pending) {
        auto settling = change_engine_detail::settle(rule, window, clock, pending->change, nullptr, scopes);
        ChangeResult<R, Reply> result = co_await std::move(settling);
        result.earlier = true;
        co_return result;
    }
    auto intending = rule.intend();
    const R change = co_await std::move(intending);
    // Another account or server was chosen while it was prepared: it would go as theirs, so nothing goes.
    if (LocalStorage::chosenScopes() != scopes)
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::refused, .change = change, .failure = scopeLeftFailure()};
    {
        const LocalStorage::ScopePin pin(scopes);
        forgetLateFailures(rule.store.kind(), rule.subject);
        rule.store.record(rule.subject, change);
    }
    std::exception_ptr failure;
    try {
        auto sending = rule.send(change);
        Reply reply = co_await std::move(sending);
        const LocalStorage::ScopePin pin(scopes);
        change_engine_detail::applyArrival(rule, change, std::optional<Reply>(reply));
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::arrived, .change = change, .reply = std::move(reply)};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure)) {
        const LocalStorage::ScopePin pin(scopes);
        rule.store.forgetSettled(rule.subject);
        co_return ChangeResult<R, Reply>{.end = ChangeEnd::refused, .change = change, .failure = failure};
    }
    auto settling = change_engine_detail::settle(rule, window, clock, change, failure, scopes);
    co_return co_await std::move(settling);
}

// Asks the person to confirm an answer (the waiter code); false when they did not.
using ConfirmAnswer = std::function<QCoro::Task<bool>()>;

// The person's answer for the subject's pending change, taken only where evidence cannot tell. First the engine
// looks at what it holds and reads the back end once within the short read limit: a late reply or a read that
// finds the change writes its arrival, one that proves it absent forgets it, whatever was answered. Where they
// cannot tell, "it did not" is refused while the change's reply may still come, while the back end cannot be read,
// or when the read rules it out; otherwise the answer is confirmed, logged and written: arrived writes its arrival
// as a reply would, not arrived forgets it so that the next press sends again. A record that cannot be read is
// only forgotten. Fails when the store refuses the write.
template <class R, class Reply>
QCoro::Task<AnswerOutcome> answerChange(ChangeRule<R, Reply> rule, bool arrived, SettleWindow window,
                                        std::shared_ptr<Clock> clock, ConfirmAnswer confirm) {
    const QString kind = rule.store.kind();
    // The answer is written where the change was found, whatever account or server is chosen while it is asked.
    const LocalStorage::KeptScopes scopes = rule.scopes.value_or(LocalStorage::chosenScopes());
    std::optional<Pending<R>> pending;
    bool unread = false;
    try {
        const LocalStorage::ScopePin pin(scopes);
        pending = rule.store.findPending(rule.subject);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("An answered %1 was not read").arg(kind), std::current_exception());
        unread = true;
    }
    if (!pending && !unread)
        co_return AnswerOutcome{.end = AnswerEnd::nothingPending};
    // Known to have arrived meanwhile: its arrival is written already, only its follow-up is left.
    if (pending && pending->arrived)
        co_return AnswerOutcome{.end = AnswerEnd::foundArrived};
    const std::optional<R> change = pending ? std::optional<R>(pending->change) : std::nullopt;
    std::exception_ptr failure;
    if (change) {
        const LocalStorage::ScopePin pin(scopes);
        failure = lateFailureOf(kind, rule.subject, change->sentAt);
    }
    if (change) {
        const auto found = std::make_shared<std::optional<Reply>>();
        const auto finding = std::make_shared<ChangeFinding>();
        std::optional<Reconciled> verdict = lateVerdict(failure);
        bool readFailed = false;
        if (!verdict) {
            try {
                auto reading = readWithin(
                    change_engine_detail::evidenceRead(rule.readBack, *change, found, finding, scopes.server),
                    window.readLimit);
                verdict = co_await std::move(reading);
                const LocalStorage::ScopePin pin(scopes);
                rememberFinding(kind, rule.subject, *finding);
            } catch (...) {
                logFailure(lcCore, QStringLiteral("A %1 was not read back before its answer").arg(kind),
                           std::current_exception());
                readFailed = true;
            }
            // A late reply that came during the read tells more than the read.
            if (const std::optional<Reconciled> late = lateVerdict(failure))
                verdict = late;
        }
        const LocalStorage::ScopePin pin(scopes);
        const bool absentProven = clock->now() >= window.absentProvableFrom(change->sentAt);
        const ChangeFinding known = lastFindingOf(kind, rule.subject);
        if (verdict == Reconciled::arrived ||
            (verdict == Reconciled::notArrived &&
             (lateVerdict(failure) == Reconciled::notArrived || (absentProven && !known.absentRuledOut))))
            co_return change_engine_detail::settledBeforeAnswer(rule, *change, *verdict, *found, failure,
                                                                finding->text);
        if (!arrived) {
            QString why;
            if (lateReplyAwaited(failure))
                why = replyAwaitedText();
            else if (readFailed)
                why = evidenceUnreadText();
            else if (known.absentRuledOut)
                why = known.text;
            if (!why.isEmpty())
                co_return AnswerOutcome{.end = AnswerEnd::refused, .finding = why};
        }
    }
    if (confirm) {
        auto confirming = confirm();
        if (!co_await std::move(confirming))
            co_return AnswerOutcome{.end = AnswerEnd::cancelled};
        // The reply may have come while the person confirmed: it tells more than the answer.
        if (const std::optional<Reconciled> late = lateVerdict(failure)) {
            const LocalStorage::ScopePin pin(scopes);
            co_return change_engine_detail::settledBeforeAnswer(rule, *change, *late, std::optional<Reply>(), failure,
                                                                {});
        }
    }
    const LocalStorage::ScopePin pin(scopes);
    logChangeAnswer(kind, rule.subject, arrived);
    if (arrived && change && rule.arrived)
        rule.arrived(*change, std::nullopt);
    else
        rule.store.forget(rule.subject);
    co_return AnswerOutcome{.end = AnswerEnd::written};
}
