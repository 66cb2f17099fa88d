#pragma once

#include "base/async/exception_text.h"
#include "core/network/app_exception.h"
#include "core/network/within_limit.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>

// The text of a change that stopped before anything was sent: that nothing was sent, in the change's own words,
// then why.
inline QString nothingSentText(const QString& nothingSent, const QString& why) {
    return why.isEmpty() ? nothingSent : nothingSent + QLatin1Char('\n') + why;
}

// The failure of a change that stopped before anything was sent; nothing was carried out.
inline AppException nothingSentFailure(const QString& nothingSent, const std::exception_ptr& why) {
    AppException failure;
    failure.messageError = nothingSentText(nothingSent, exceptionText(why));
    failure.outcome = CallOutcome::refused;
    return failure;
}

// The intention of a change, its reads given up after the limit; its failure tells that nothing was sent.
template <class R>
QCoro::Task<R> intendWithin(std::function<QCoro::Task<R>()> intend, std::chrono::milliseconds limit,
                            QString nothingSent) {
    try {
        auto intending = withinLimit(intend, limit);
        co_return co_await std::move(intending);
    } catch (...) {
        throw nothingSentFailure(nothingSent, std::current_exception());
    }
}

// The same as an intention a change rule takes.
template <class R>
std::function<QCoro::Task<R>()> limitedIntention(std::function<QCoro::Task<R>()> intend,
                                                 std::chrono::milliseconds limit, QString nothingSent) {
    return [intend = std::move(intend), limit, nothingSent = std::move(nothingSent)] {
        return intendWithin<R>(intend, limit, nothingSent);
    };
}
