#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "ui/pages/checkout/checkout_notifier.h"

QCoro::Task<QrDynamicPaymentResult> PaymentQRCodeNotifier::getQrDynamicPayment() {
    // No money is asked for a bill whose amounts are stale or not the ones shown.
    if (std::optional<QString> stale = refuseStaleBill())
        co_return QrDynamicPaymentResult{stale, std::nullopt, std::nullopt};
    const auto flag = disposalFlag();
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
    }
    result.requestedTotal = param.totalBill;
    if (!flag.isDisposed())
        updateEvent(PaymentQRCodeEvent::processed);
    co_return result;
}

QCoro::Task<PaymentGatewayUrlResult> PaymentQRCodeNotifier::getPaymentGateway() {
    if (std::optional<QString> stale = refuseStaleBill())
        co_return PaymentGatewayUrlResult{stale, std::nullopt, std::nullopt};
    const auto flag = disposalFlag();
    updateEvent(PaymentQRCodeEvent::getPaymentGateway);
    const ApiBankParam param = bankParam();
    PaymentGatewayUrlResult result;
    try {
        auto fetching = m_restaurantRepository->getPaymentGateway(param, paymentMethodKey());
        const PaymentGatewayResponse reply = co_await std::move(fetching);
        result = {reply.message, reply.status, reply.url};
    } catch (...) {
        result = {exceptionText(std::current_exception()), std::nullopt, std::nullopt};
    }
    result.requestedTotal = param.totalBill;
    if (!flag.isDisposed())
        updateEvent(PaymentQRCodeEvent::processed);
    co_return result;
}

QCoro::Task<bool> PaymentQRCodeNotifier::unlockOrder() {
    const auto flag = disposalFlag();
    updateEvent(PaymentQRCodeEvent::unlockOrder);
    try {
        auto unlocking = m_orderRepository->lockOrder(state().order.id);
        co_await std::move(unlocking);
    } catch (...) {
        if (flag.isDisposed())
            co_return false;
        update([&](PaymentQRCodeState& next) {
            next.event = PaymentQRCodeEvent::processError;
            next.messageError =
                QStringLiteral("Đóng thanh toán thất bại!\nSự cố: ") + exceptionText(std::current_exception());
        });
        co_return false;
    }
    if (flag.isDisposed())
        co_return true;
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
    record.errorMessage = QStringLiteral("DeviceID: ") + LocalStorage::getMakeDeviceId() + QStringLiteral("\nOrder: ") +
                          order.name + QStringLiteral(" (") + QString::number(order.id) + QStringLiteral(")");
    record.order = order;
    m_report(std::move(record));
}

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
            next.messageError = exceptionText(std::current_exception());
        });
        co_return false;
    }
    if (flag.isDisposed())
        co_return true;
    update([&](PaymentQRCodeState& next) {
        next.event = PaymentQRCodeEvent::processed;
        next.invoice = invoice;
        next.messageSuccess = S::current().updateSuccess();
    });
    co_return true;
}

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
