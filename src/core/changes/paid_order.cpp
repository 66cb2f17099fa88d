/*
 * Decides whether an order's bill may still change once a payment is kept for it, and words the
 * answer for the cashier. freezeOf() reads the kept payment, and the refusals, the cancellation
 * exception and the texts all start from its result, so an unreadable record is handled the same
 * way everywhere. Nothing is cached between calls. The functions that return PendingWrite lists
 * store nothing themselves: the caller has to put the lists in its own transaction.
 */
#include "core/changes/paid_order.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/kept_payment.h"
#include "core/changes/pending_record.h"
#include "core/network/app_exception.h"
#include "core/rules/pqc_bill_format.h"
#include "core/rules/reported_payment_rules.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

#include <QStringList>

namespace {

QLatin1String operationName(paid_order::BillOperation operation) {
    using paid_order::BillOperation;
    // No default label, so a compiler that checks enum switches can point out an operation added
    // without a name; the return after the switch covers values outside the enum.
    switch (operation) {
    case BillOperation::kitchenSend:
        return QLatin1String("kitchen send");
    case BillOperation::requestAccepted:
        return QLatin1String("acceptance of a guest's request");
    case BillOperation::orderCancelled:
        return QLatin1String("cancellation of the order");
    case BillOperation::dishesCancelled:
        return QLatin1String("dish cancellation");
    case BillOperation::cancelRecalled:
        return QLatin1String("recall of a cancel request");
    case BillOperation::customerAttached:
        return QLatin1String("attachment of a customer");
    }
    return QLatin1String("change");
}

} // namespace

namespace paid_order {

// Has three results: nullopt (not frozen), a Freeze with its payment, and a Freeze without one
// when the read throws. The last keeps the bill closed, because a failed read does not prove that
// there is no payment.
std::optional<Freeze> freezeOf(qint64 orderId) {
    try {
        if (std::optional<ReportedPaymentModel> kept = kept_payment::find(orderId))
            return Freeze{.payment = std::move(kept)};
        return std::nullopt;
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The reported payment of the order was not read"), std::current_exception());
        return Freeze{};
    }
}

std::optional<QString> refusal(qint64 orderId) {
    const std::optional<Freeze> freeze = freezeOf(orderId);
    if (!freeze)
        return std::nullopt;
    return refusalText(*freeze);
}

QString refusalText(const Freeze& freeze) {
    if (!freeze.payment)
        return S::current().paidOrderUnreadable();
    return S::current().paidOrderFrozen(paymentText(*freeze.payment));
}

// False also when nothing is frozen, so it answers only for an order that refusal() has already
// turned down and does not by itself mean that the cancellation is forbidden.
bool letsCancellationThrough(qint64 orderId, const QList<ProductCheckoutModel>& lines,
                             const QList<ProductCheckoutModel>& cancelled, const QList<OrderHistory>& rounds) {
    const std::optional<Freeze> freeze = freezeOf(orderId);
    if (!freeze || !freeze->payment)
        return false;
    const ReportedPaymentModel& payment = *freeze->payment;
    return reported_payment_rules::cancelsOnlyAdded(
        payment.linesCharged(), payment.cancelledThrough, lines, cancelled,
        reported_payment_rules::unitsAddedSince(payment.chargedRounds, rounds));
}

QList<PendingWrite> cancelledThroughWrites(qint64 orderId, const QList<ProductCheckoutModel>& cancelled) {
    try {
        return kept_payment::cancelledThroughWrite(orderId, reported_payment_rules::cancelledUnits(cancelled));
    } catch (...) {
        // The empty list lets the caller's transaction still settle the cancellation itself, only
        // without this count.
        logFailure(lcCore, QStringLiteral("The units cancelled through the paid bill were not counted"),
                   std::current_exception());
        return {};
    }
}

std::optional<QString> cancelledWithPayment(qint64 orderId) {
    const std::optional<Freeze> freeze = freezeOf(orderId);
    if (!freeze)
        return std::nullopt;
    // Without a readable payment the order number stands in for it: order 42 gives "#42".
    return S::current().paidOrderCancelledKept(freeze->payment ? paymentText(*freeze->payment)
                                                               : QStringLiteral("#") + QString::number(orderId));
}

// A missing amount or method is left out along with its separator, so the text is never empty:
// with neither, it is the time alone.
QString paymentText(const ReportedPaymentModel& payment) {
    QStringList parts;
    if (payment.amount)
        parts << formatBillTotal(payment.amount->toJson());
    if (payment.method)
        parts << payment.method->getNameView();
    parts << payment.reportedAt.toQDateTime().toString(QStringLiteral("HH:mm dd/MM/yyyy"));
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> refusalOf(BillOperation operation, qint64 orderId) {
    std::optional<QString> refused = refusal(orderId);
    if (refused)
        qCInfo(lcCore) << "The" << operationName(operation) << "of order" << orderId
                       << "was refused: the payment server reported its payment";
    return refused;
}

void refuseIfFrozen(BillOperation operation, qint64 orderId) {
    std::optional<QString> refused = refusalOf(operation, orderId);
    if (!refused)
        return;
    AppException failure;
    // The refusal text travels as the exception's message, so a caller that shows messageError
    // tells the cashier the same as refusal() does.
    failure.messageError = std::move(*refused);
    failure.outcome = CallOutcome::declined;
    throw failure;
}

QList<PendingWrite> paymentRecordsRemoval(qint64 orderId) {
    const QString subject = QString::number(orderId);
    // The empty legacy key makes the removal clear the shared key of the kind as well as the
    // scoped ones.
    return kept_payment::removal(orderId) +
           pendingRecordRemoval(settings::pendingPaymentLinkKind, subject, {}, PendingScope::server);
}

} // namespace paid_order
