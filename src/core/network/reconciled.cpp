#include "core/network/reconciled.h"

#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"

QString reconciledText(Reconciled reconciled) {
    return reconciled == Reconciled::notArrived ? S::current().request_not_received()
                                                : S::current().request_outcome_unknown();
}

CallOutcome reconciledOutcome(Reconciled reconciled) {
    return reconciled == Reconciled::notArrived ? CallOutcome::notSent : CallOutcome::unknown;
}

void throwUntold(Reconciled reconciled) {
    AppException untold;
    untold.messageError = reconciledText(reconciled);
    untold.outcome = reconciledOutcome(reconciled);
    throw untold;
}
