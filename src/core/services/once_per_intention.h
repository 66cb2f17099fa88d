#pragma once

#include "core/network/app_exception.h"
#include "core/storages/pending_changes.h"

#include <QCoro/QCoroTask>

#include <exception>

// Sends a change at most once per intention. A change already pending for the subject is settled instead and
// nothing is sent; else the intention is recorded, then sent; a known outcome (the reply, or a refusal, which
// is thrown on) forgets it, an unknown one settles it. `settle` is given the pending intention and the failure
// of its send (none for a later press), and reads it back; what `send` returns is not used.
template <class R, class Send, class Settle>
QCoro::Task<void> sendOncePerIntention(PendingChanges<R> pending, QString subject, R intention, Send send,
                                       Settle settle) {
    // A record that cannot be read may be a pending change: this fails and nothing is sent.
    if (const std::optional<R> earlier = pending.find(subject)) {
        auto settling = settle(*earlier, nullptr);
        co_await std::move(settling);
        co_return;
    }
    pending.record(subject, intention);
    std::exception_ptr failure;
    try {
        auto sending = send();
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !isUnknownOutcome(failure)) {
        pending.forgetSettled(subject);
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    auto settling = settle(std::move(intention), failure);
    co_await std::move(settling);
}
