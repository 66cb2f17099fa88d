#pragma once

#include <QString>

#include <exception>
#include <optional>

// How a change that reaches the back end ended for the press that ran it.
enum class ChangeEnd {
    // Carried out: its reply, a read that finds it, its late reply, or the person's answer says so.
    arrived,
    // The back end refused it: nothing was carried out.
    refused,
    // Proven absent: sending it again is safe.
    notArrived,
    // Whether it arrived is not known: it stays pending until a read-back or the person settles it.
    unknown,
};

// The end of one press: which change it is about and what the back end answered.
template <class R, class Reply>
struct ChangeResult {
    ChangeEnd end = ChangeEnd::unknown;
    // The change the press settled: the earlier one when `earlier`; none when its record could not be read.
    std::optional<R> change;
    std::optional<Reply> reply;
    // An earlier change of the subject was settled by this press and nothing new was sent.
    bool earlier = false;
    // The refusal; for an unknown outcome, the send's failure whose late reply may still come.
    std::exception_ptr failure;
};

// How the person's answer for a pending change ended. The engine looks at what it holds and reads the back end once
// before it writes an answer: evidence that tells settles the change whatever was answered.
enum class AnswerEnd {
    // Evidence could not tell: the answer was confirmed and written.
    written,
    // Evidence found the change carried out: written as arrived.
    foundArrived,
    // Evidence proved it absent: forgotten, so that the next press sends it again.
    foundAbsent,
    // Nothing was written: the evidence at hand contradicts the answer, or the reply may still come, or the back
    // end could not be read. The change stays pending.
    refused,
    // The person did not confirm: nothing was written.
    cancelled,
    // Nothing is pending for the subject any more: it was settled meanwhile.
    nothingPending,
};

struct AnswerOutcome {
    AnswerEnd end = AnswerEnd::written;
    // What the read found, or why the answer was not taken.
    QString finding;

    bool operator==(const AnswerOutcome&) const = default;
};

// The text of a change that did not end as arrived: the refusal's own, "not found" (send again), or "still
// checking" (check again, or answer), with the back end's message of the failure beside it.
QString changeEndText(ChangeEnd end, const std::exception_ptr& failure);
// Throws what the caller of a change that did not arrive is told: the refusal itself, or an AppException with the
// text and outcome (not sent when proven absent, else unknown). `stillUnknownText` replaces the "still checking"
// text where the screen has no pending-change question: the next press of the same button checks first.
[[noreturn]] void throwChangeEnd(ChangeEnd end, const std::exception_ptr& failure, QString stillUnknownText = {});
