#pragma once

#include "core/changes/change_result.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace zanthor::test {

// The person confirms every answer with the waiter code.
inline std::function<QCoro::Task<bool>()> confirmedByWaiter() {
    return []() -> QCoro::Task<bool> { co_return true; };
}

// Runs the answer to its end.
inline AnswerOutcome answered(QCoro::Task<AnswerOutcome> answering) {
    return QCoro::waitFor(std::move(answering));
}

} // namespace zanthor::test
