/*
 * Turns the result of a read-back into the text and outcome of the exception a caller sees. Only
 * proof of absence gives notSent; any other value, arrived included, is reported as unknown.
 */
#include "core/network/reconciled.h"

#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/network/late_reply.h"

QString reconciledText(Reconciled reconciled) {
    return reconciled == Reconciled::notArrived ? S::current().request_not_received()
                                                : S::current().request_outcome_unknown();
}

CallOutcome reconciledOutcome(Reconciled reconciled) {
    return reconciled == Reconciled::notArrived ? CallOutcome::notSent : CallOutcome::unknown;
}

void throwUntold(Reconciled reconciled) {
    throwUntold(reconciled, reconciledText(reconciled));
}

void throwUntold(Reconciled reconciled, QString text) {
    // Built empty and then filled, because the constructor would match the text against the
    // failure patterns and replace it.
    AppException untold;
    untold.messageError = std::move(text);
    untold.outcome = reconciledOutcome(reconciled);
    throw untold;
}

QString withBackEndMessage(QString text, const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        std::optional<QString> message = exception.backEndMessage;
        // The late reply is consulted only when the failure has no message of its own, and only
        // once arrived, since before that its reply is still empty.
        if (!message && exception.lateReply && exception.lateReply->state() == LateReply::State::arrived)
            message = AppException::fromHttpResponse(exception.lateReply->reply()).backEndMessage;
        if (message)
            return text + QLatin1Char('\n') + S::current().server_said(*message);
    } catch (...) {
    }
    // Reached for a null failure, another exception type, or no message: the text goes back
    // unchanged.
    return text;
}
