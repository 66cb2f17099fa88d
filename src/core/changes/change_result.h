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

// The text of a change that did not end as arrived: the refusal's own, "not found" (send again), or "still
// checking" (check again, or answer), with the back end's message of the failure beside it.
QString changeEndText(ChangeEnd end, const std::exception_ptr& failure);
// Throws what the caller of a change that did not arrive is told: the refusal itself, or an AppException with the
// text and outcome (not sent when proven absent, else unknown).
[[noreturn]] void throwChangeEnd(ChangeEnd end, const std::exception_ptr& failure);
