#include "core/network/settle_reads.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"

QCoro::Task<Reconciled> readBackWithin(ReadBack readBack, SettleWindow window, std::shared_ptr<Clock> clock,
                                       DateTime sentAt) {
    const DateTime provenAbsentFrom = sentAt.addMicroseconds(qint64(std::chrono::microseconds(window.bound).count()));
    for (int read = 0; read < window.reads; ++read) {
        if (read > 0) {
            auto waiting = clock->sleepFor(window.step);
            co_await std::move(waiting);
        }
        try {
            auto reading = readBack();
            const Reconciled found = co_await std::move(reading);
            if (found != Reconciled::notArrived)
                co_return found;
            if (clock->now() >= provenAbsentFrom)
                co_return Reconciled::notArrived;
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A change was not read back"), std::current_exception());
        }
    }
    co_return Reconciled::stillUnknown;
}

QString settledText(Reconciled reconciled) {
    return reconciled == Reconciled::notArrived ? S::current().request_not_found()
                                                : S::current().request_still_checking();
}
