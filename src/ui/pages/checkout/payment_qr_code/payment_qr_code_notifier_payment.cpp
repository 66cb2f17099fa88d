/*
 * Runs the payment dialog's server work: asking for a QR code or a gateway address, releasing the
 * order's payment slip, saving the invoice and looking up a tax code. Both payment requests pass
 * the same three refusals, publish an event, await the repository and hand the outcome to
 * endPaymentRequest. That method keeps a record, under the order id, of a request that got no
 * reply; paymentRequestUnknown reads it and forgetUnknownPaymentRequest drops it. The coroutines
 * take the disposal flag before their first await and publish no event afterwards if the dialog is
 * gone.
 */
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_changes.h"
#include "core/changes/unsettled_bill.h"
#include "core/network/app_exception.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/pending_payment_link.h"
#include "ui/pages/checkout/checkout_notifier.h"

namespace {

const QString kCloseFailed = QStringLiteral("Đóng thanh toán thất bại!\nSự cố: ");

// Built at the first call and shared by all notifiers of the process, so a request recorded by one
// dialog is found by the next one for the same order.
const PendingChanges<PendingPaymentLink>& unknownRequests() {
    // Every account on the server sees a request the guest may still pay: none asks the guest for money again.
    static const PendingChanges<PendingPaymentLink> requests(settings::pendingPaymentLinkKind, {},
                                                             PendingScope::server);
    return requests;
}

// The totals are compared exactly: a kept 150000 does not match a new 150000.5. The time of the
// request plays no part in the match.
bool sameRequest(const PendingPaymentLink& kept, double total, qint64 method, const QString& account) {
    return kept.total == total && kept.method == method && kept.account == account;
}

} // namespace

PaymentQRCodeNotifier::PaymentRequestKey PaymentQRCodeNotifier::paymentRequestKey() const {
    // No selected bank and a bank without a code both give an empty account, so two such requests
    // with equal total and method count as the same one.
    const auto bank = state().bankSelect;
    return {bankParam().totalBill, paymentMethodKey(), bank ? bank->code.value_or(QString()) : QString()};
}

bool PaymentQRCodeNotifier::paymentRequestUnknown() const {
    // Any earlier request of the order without a reply may have made a code the guest can still pay, whatever bank,
    // method or total the new one asks for.
    try {
        return unknownRequests().find(QString::number(state().order.id)).has_value();
    } catch (...) {
        // A record that cannot be read may be that request: the cashier is asked.
        logFailure(lcUi, QStringLiteral("A payment request without a reply was not read"), std::current_exception());
        return true;
    }
}

// The cashier's answer covers the order as a whole, so the record goes whatever total, method or
// bank it holds. endPaymentRequest is stricter and drops only a record equal to the answered
// request.
void PaymentQRCodeNotifier::forgetUnknownPaymentRequest() {
    qCInfo(lcUi) << "The cashier answered that order" << state().order.id
                 << "was not paid through the payment request that got no reply";
    unknownRequests().forgetSettled(QString::number(state().order.id));
}

// A refusal comes back as the message of a result without QR data. The refusals stand before the
// event and before endPaymentRequest, so a refused request neither announces an operation here nor
// touches the record of an earlier one.
QCoro::Task<QrDynamicPaymentResult> PaymentQRCodeNotifier::getQrDynamicPayment() {
    // A payment already reported is never asked for again.
    if (std::optional<QString> paid = paid_order::refusal(state().order.id))
        co_return QrDynamicPaymentResult{paid, std::nullopt, std::nullopt};
    // No money is asked for a bill whose amounts are stale or not the ones shown.
    if (std::optional<QString> stale = refuseStaleBill())
        co_return QrDynamicPaymentResult{stale, std::nullopt, std::nullopt};
    if (std::optional<QString> unsettled = unsettled_bill::refusal(state().order))
        co_return QrDynamicPaymentResult{unsettled, std::nullopt, std::nullopt};
    // Flag, key and parameters are taken before the await. The cashier may choose another bank
    // while the request is under way, and the record must describe what was sent, not what is
    // selected when the reply comes.
    const auto flag = disposalFlag();
    const PaymentRequestKey key = paymentRequestKey();
    updateEvent(PaymentQRCodeEvent::getQrDynamicPayment);
    const auto bank = state().bankSelect;
    const ApiBankParam param = bankParam();
    QrDynamicPaymentResult result;
    try {
        auto fetching = m_restaurantRepository->getQrDynamicPayment(
            param, bank ? bank->code.value_or(QString()) : QString(), paymentMethodKey());
        const QrDynamicPaymentResponse reply = co_await std::move(fetching);
        result = {reply.message, reply.qrData, reply.status};
    } catch (...) {
        result = {exceptionText(std::current_exception()), std::nullopt, std::nullopt};
        // Only a failure with an unknown outcome leads to a record. Any other failure counts as an
        // answer, so endPaymentRequest may then clear a matching record.
        result.outcomeUnknown = isUnknownOutcome(std::current_exception());
    }
    // The total that was sent, for a caller to set against the bill as it stands once the reply is
    // in.
    result.requestedTotal = param.totalBill;
    // Kept also once the dialog closed: the next opening asks before another request.
    endPaymentRequest(key, result.outcomeUnknown);
    if (!flag.isDisposed())
        updateEvent(PaymentQRCodeEvent::processed);
    co_return result;
}

// An unknown outcome is recorded; an answer removes the record only if it belongs to the same
// request. With 200000 on record, an answered request for 250000 leaves the record in place, since
// the earlier code may still be payable.
void PaymentQRCodeNotifier::endPaymentRequest(const PaymentRequestKey& key, bool outcomeUnknown) {
    const qint64 orderId = state().order.id;
    const QString subject = QString::number(orderId);
    // A storage failure is logged and goes no further: thrown on, it would cost the caller the
    // reply that has already arrived.
    try {
        const std::optional<PendingPaymentLink> kept = unknownRequests().find(subject);
        if (outcomeUnknown) {
            unknownRequests().record(subject, PendingPaymentLink{.orderId = orderId,
                                                                 .total = key.total,
                                                                 .method = key.method,
                                                                 .account = key.account,
                                                                 .sentAt = m_checkout->clock()->now()});
        } else if (kept && sameRequest(*kept, key.total, key.method, key.account)) {
            unknownRequests().forget(subject);
        }
    } catch (...) {
        logFailure(lcUi, QStringLiteral("A payment request without a reply was not kept"), std::current_exception());
    }
}

// Follows the same path as getQrDynamicPayment and shares its records. The bank code is not an
// argument of its own in this call but is still part of the key, so a record made here matches
// only a request with the same bank.
QCoro::Task<PaymentGatewayUrlResult> PaymentQRCodeNotifier::getPaymentGateway() {
    if (std::optional<QString> paid = paid_order::refusal(state().order.id))
        co_return PaymentGatewayUrlResult{paid, std::nullopt, std::nullopt};
    if (std::optional<QString> stale = refuseStaleBill())
        co_return PaymentGatewayUrlResult{stale, std::nullopt, std::nullopt};
    if (std::optional<QString> unsettled = unsettled_bill::refusal(state().order))
        co_return PaymentGatewayUrlResult{unsettled, std::nullopt, std::nullopt};
    const auto flag = disposalFlag();
    const PaymentRequestKey key = paymentRequestKey();
    updateEvent(PaymentQRCodeEvent::getPaymentGateway);
    const ApiBankParam param = bankParam();
    PaymentGatewayUrlResult result;
    try {
        auto fetching = m_restaurantRepository->getPaymentGateway(param, paymentMethodKey());
        const PaymentGatewayResponse reply = co_await std::move(fetching);
        // The order of the fields differs from the QR result: here the status comes before the
        // payload, there the QR data comes before the status.
        result = {reply.message, reply.status, reply.url};
    } catch (...) {
        result = {exceptionText(std::current_exception()), std::nullopt, std::nullopt};
        result.outcomeUnknown = isUnknownOutcome(std::current_exception());
    }
    result.requestedTotal = param.totalBill;
    // Kept also once the dialog closed: the next opening asks before another request.
    endPaymentRequest(key, result.outcomeUnknown);
    if (!flag.isDisposed())
        updateEvent(PaymentQRCodeEvent::processed);
    co_return result;
}

// Returns true once the slip counts as released. With tellFailure the failure text goes into the
// state for the dialog to show; without it the failure is only logged and the event ends at
// processed.
QCoro::Task<bool> PaymentQRCodeNotifier::unlockOrder(bool tellFailure) {
    const auto flag = disposalFlag();
    // Repository and order id are copied into the coroutine, so the second call below does not
    // reach through the notifier after an await.
    const std::shared_ptr<OrderRepository> orders = m_orderRepository;
    const qint64 orderId = state().order.id;
    updateEvent(PaymentQRCodeEvent::unlockOrder);
    std::optional<QString> failure;
    std::exception_ptr error;
    try {
        auto unlocking = orders->lockOrder(orderId);
        co_await std::move(unlocking);
    } catch (...) {
        error = std::current_exception();
        failure = kCloseFailed + exceptionText(error);
    }
    if (error && isUnknownOutcome(error)) {
        // No reply: whether a slip of the order is still open tells whether the release arrived.
        try {
            auto checking = orders->checkStatusLockOrder(orderId);
            const bool stillOpen = co_await std::move(checking);
            // A slip still open keeps the first failure text; a closed one clears it, and the
            // release counts as done although its reply was lost.
            if (!stillOpen)
                failure.reset();
        } catch (...) {
            // Neither call gave an answer, so the text says that the outcome is unknown instead of
            // that the closing failed.
            failure = S::current().closePaymentUnknown();
        }
    }
    // With the dialog gone the caller still gets the true outcome, but the log entry and the
    // resets below are skipped.
    if (flag.isDisposed())
        co_return !failure;
    if (failure) {
        if (!tellFailure) {
            qCWarning(lcUi).noquote() << "The payment slip of order" << orderId << "was not released:" << *failure;
            updateEvent(PaymentQRCodeEvent::processed);
            co_return false;
        }
        update([&](PaymentQRCodeState& next) {
            next.event = PaymentQRCodeEvent::processError;
            next.messageError = *failure;
        });
        co_return false;
    }
    updateEvent(PaymentQRCodeEvent::processed);
    sendLogPaymentSlip(true);
    resetPaymentAndBank();
    co_return true;
}

void PaymentQRCodeNotifier::sendLogPaymentSlip(bool isClose) {
    if (!isClose)
        return;
    const OrderModel& order = state().order;
    ErrorLogModel record;
    record.action = AppLogAction::paymentSlipClose;
    // For an order named A5 with id 42 the second line reads "Order: A5 (42)".
    record.errorMessage = QStringLiteral("DeviceID: ") + LocalStorage::getMakeDeviceId() + QStringLiteral("\nOrder: ") +
                          order.name + QStringLiteral(" (") + QString::number(order.id) + QStringLiteral(")");
    record.order = order;
    m_report(std::move(record));
}

// isUpdate only picks the event; the repository call is the same for a new and a changed invoice.
// The invoice is taken by value because it is needed again after the await.
QCoro::Task<bool> PaymentQRCodeNotifier::onUpdateOrderInvoice(OrderInvoice invoice, bool isUpdate) {
    const auto flag = disposalFlag();
    updateEvent(isUpdate ? PaymentQRCodeEvent::updateInvoice : PaymentQRCodeEvent::insertInvoice);
    try {
        auto saving = m_orderRepository->updateOrderInvoice(state().order.id, invoice);
        co_await std::move(saving);
    } catch (...) {
        if (flag.isDisposed())
            co_return false;
        update([&](PaymentQRCodeState& next) {
            next.event = PaymentQRCodeEvent::processError;
            // current_exception() yields this error only while the handler runs, so the lambda has
            // to be called before the handler ends.
            next.messageError = exceptionText(std::current_exception());
        });
        co_return false;
    }
    // The invoice is saved by now, so the answer is true even though no state is left to update.
    if (flag.isDisposed())
        co_return true;
    update([&](PaymentQRCodeState& next) {
        next.event = PaymentQRCodeEvent::processed;
        next.invoice = invoice;
        next.messageSuccess = S::current().updateSuccess();
    });
    co_return true;
}

// A failed search is told through the result's error, not the state: the event ends at processed
// either way.
QCoro::Task<TaxCodeSearchResult> PaymentQRCodeNotifier::searchTaxCodeInfo(QString taxCode) {
    const auto flag = disposalFlag();
    updateEvent(PaymentQRCodeEvent::findingTaxCode);
    TaxCodeSearchResult result;
    try {
        auto finding = m_restaurantRepository->getMInvoiceTaxInfo(taxCode);
        result.info = co_await std::move(finding);
    } catch (...) {
        result.error = exceptionText(std::current_exception());
    }
    if (!flag.isDisposed())
        updateEvent(PaymentQRCodeEvent::processed);
    co_return result;
}
