#pragma once

#include "base/records/date_time.h"
#include "core/network/call_outcome.h"
#include "core/network/rest_client.h"

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

// What the server's state, read back, says of a change whose outcome was unknown: it arrived, it is proven
// not to have arrived, or the read-back could not tell.
enum class Reconciled { arrived, notArrived, stillUnknown };

// How long each read that a change makes before it is sent (its printers, its baseline) may take: a back end that
// does not answer holds nobody for long, and nothing was sent.
inline constexpr std::chrono::milliseconds kBeforeSendLimit = std::chrono::seconds(20);

// How a change whose outcome is unknown is read back: `reads` times per attempt, `step` apart, each read given up
// after `readLimit` (so that a back end that does not answer holds nobody for long); it is proven absent only by
// a read made `bound` or more after it was first sent, so that a request the back end takes after the client's
// time limit is still seen.
struct SettleWindow {
    std::chrono::milliseconds step = std::chrono::seconds(3);
    int reads = 3;
    std::chrono::milliseconds bound = RestClient::kLateReplyBound;
    std::chrono::milliseconds readLimit = std::chrono::seconds(5);
    // The limit of each read before the change is sent.
    std::chrono::milliseconds beforeSendLimit = kBeforeSendLimit;

    // The longest a read-back attempt takes when no read answers.
    std::chrono::milliseconds readBackLimit() const { return reads * readLimit + (reads - 1) * step; }
    // From when a read that does not find a change sent at `sentAt` proves it absent.
    DateTime absentProvableFrom(const DateTime& sentAt) const {
        return sentAt.addMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(bound).count());
    }
};

// The text for a change that did not arrive, or whose arrival could not be checked.
QString reconciledText(Reconciled reconciled);
// How the change ended for the back end: not sent once proven absent, else still unknown.
CallOutcome reconciledOutcome(Reconciled reconciled);
// Throws the AppException of a change that did not arrive or is still unknown: its text and outcome.
[[noreturn]] void throwUntold(Reconciled reconciled);
// The same with this text.
[[noreturn]] void throwUntold(Reconciled reconciled, QString text);
// The text, with the back end's own message of the failure beside it when it gave one, or else that of the
// failure's late reply.
QString withBackEndMessage(QString text, const std::exception_ptr& failure);
