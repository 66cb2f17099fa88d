#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/payment_qr_code/checkout_payment_method_widget.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/pages/checkout/payment_qr_code/pqc_select_payment_method.h"
#include "ui/pages/payment_gateway/payment_gateway_page.h"
#include "ui/pages/payment_gateway/payment_qr_dynamic_gateway_page.h"
#include "ui/pages/payment_gateway/payment_result_message.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QDialog>
#include <QPointer>

namespace {

constexpr qint64 kAlreadyPaid = 407;
const QString kNotPaid =
    QStringLiteral("Đơn bàn chưa thanh toán, vui lòng chọn lại Phương thức thanh toán và tiếp tục!");

bool isAlreadyPaid(const std::optional<JsonValue>& status) {
    return status && status->json().is_number() && status->json().get<double>() == double(kAlreadyPaid);
}

} // namespace

// What the steps of a payment through the payment server need. They run on the payment dialog, not on the
// method view: a reload of the bill rebuilds the view while a step waits, and the flow must go on.
struct PaymentSteps {
    QPointer<QWidget> host;
    ProviderContainer* container;
    std::shared_ptr<PaymentQRCodeNotifier> notifier;
    std::function<void()> closePayment;
};

namespace {

// The payment server says the order is paid without an amount: the cashier confirms that the guest paid the whole
// bill, as for an unreadable amount, or closes and nothing is recorded.
QCoro::Task<> confirmAlreadyPaid(PaymentSteps steps, QString title) {
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = steps.notifier;
    const QString total = formatBillTotal(notifier->checkout().state().priceDataBill.totalPriceFinal.toJson());
    auto confirming = showConfirmAction(steps.host, S::current().alreadyPaidAsk(total),
                                        {.destructive = true, .textCancel = S::current().close(), .title = title});
    const std::optional<bool> paid = co_await std::move(confirming);
    if (paid != true) {
        notifier->resetPaymentAndBank();
        co_return;
    }
    notifier->checkout().updatePaymentGatewayInfo(std::nullopt, true, true, true);
}

// What the cashier is told once the guest paid: the amount taken too when it is not the bill's total.
QString paidText(const CheckoutNotifier& checkout) {
    const CheckoutState& state = checkout.state();
    const double bill = state.priceDataBill.totalPriceFinal.toDouble();
    if (!state.totalPaymentGateway || state.totalPaymentGateway->toDouble() == bill)
        return S::current().order_paid_by_guest();
    return S::current().order_paid_by_guest() + QLatin1Char('\n') +
           S::current().paymentAmountDiffers(formatReportedAmount(state.totalPaymentGateway->toDouble()),
                                             formatReportedAmount(bill));
}

// Before a payment request for a bill whose last request got no reply: the cashier's answer that the guest has
// not paid through it. False when the cashier did not answer so; the method is chosen again then.
QCoro::Task<bool> askAgainAfterUnknownRequest(PaymentSteps steps) {
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = steps.notifier;
    if (!notifier->paymentRequestUnknown())
        co_return true;
    auto asking = showConfirmAction(
        steps.host, S::current().paymentLinkAgain(),
        {.actionTitle = S::current().paymentLinkAgainAction(), .destructive = true, .title = S::current().attention()});
    const std::optional<bool> agreed = co_await std::move(asking);
    if (agreed != true) {
        notifier->resetPaymentAndBank();
        co_return false;
    }
    notifier->forgetUnknownPaymentRequest();
    co_return true;
}

// A payment request that got no reply may have made a payment code: it is not asked again from here.
QCoro::Task<> tellUnknownRequest(PaymentSteps steps) {
    steps.notifier->resetPaymentAndBank();
    auto telling = showMessageDialog(steps.host, S::current().paymentLinkUnknown());
    co_await std::move(telling);
}

// Pushes the wait page and, once it has closed, marks the payment as paid or tells that it was not.
QCoro::Task<> waitOnPage(PaymentSteps steps, PaymentWaitPage* page) {
    auto waiting = pushPaymentWaitPage(steps.host, page);
    const std::optional<PaymentGatewayResult> outcome = co_await std::move(waiting);
    const bool paid = outcome && outcome->status;
    const std::optional<JsonValue> amount = outcome ? outcome->amount : std::nullopt;
    if (!paid) {
        steps.notifier->resetPaymentAndBank();
        if (!steps.host)
            co_return;
        auto telling = showMessageDialog(steps.host, kNotPaid);
        co_await std::move(telling);
        co_return;
    }
    // A payment declared by hand, or confirmed with an unreadable amount, records the bill's final total; a confirmed
    // short one records what was confirmed.
    const std::optional<JsonNumber> reported = reportedAmount(amount);
    steps.notifier->checkout().updatePaymentGatewayInfo(reported, true, !reported, outcome->confirmed);
    if (!steps.host)
        co_return;
    auto telling = showMessageDialog(steps.host, paidText(steps.notifier->checkout()));
    co_await std::move(telling);
}

QCoro::Task<> loadQrDynamicPayment(PaymentSteps steps) {
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = steps.notifier;
    auto answering = askAgainAfterUnknownRequest(steps);
    if (!co_await std::move(answering) || !steps.host)
        co_return;
    auto fetching = notifier->getQrDynamicPayment();
    const QrDynamicPaymentResult result = co_await std::move(fetching);
    if (!steps.host)
        co_return;
    if (result.outcomeUnknown) {
        auto telling = tellUnknownRequest(steps);
        co_await std::move(telling);
        co_return;
    }
    if (!result.qrData && isAlreadyPaid(result.statusCode)) {
        auto confirming = confirmAlreadyPaid(steps, result.error.value_or(S::current().order_paid_by_guest()));
        co_await std::move(confirming);
        co_return;
    }
    if (!result.qrData) {
        auto asking = showConfirmAction(steps.host, result.error.value_or(QString()),
                                        {.actionTitle = S::current().tryAgain(),
                                         .destructive = true,
                                         .textCancel = S::current().close(),
                                         .title = QStringLiteral("Tải QR thanh toán thất bại")});
        const std::optional<bool> retry = co_await std::move(asking);
        if (steps.host && retry == true) {
            auto retrying = loadQrDynamicPayment(steps);
            co_await std::move(retrying);
        }
        co_return;
    }
    const auto method = notifier->checkout().getPaymentMethodSelected();
    const auto bank = notifier->getBankSelect();
    const OrderModel order = notifier->checkout().state().order;
    if (!bank) {
        auto telling = showMessageDialog(steps.host, QStringLiteral("Lỗi đọc thông tin bank, vui lòng thử lại"));
        co_await std::move(telling);
        co_return;
    }
    auto* page = new PaymentQrDynamicGatewayPage(*result.qrData, method.value_or(PaymentMethod{}), *bank, order,
                                                 result.requestedTotal);
    auto waiting = waitOnPage(steps, page);
    co_await std::move(waiting);
}

QCoro::Task<> loadPaymentGateway(PaymentSteps steps) {
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = steps.notifier;
    auto answering = askAgainAfterUnknownRequest(steps);
    if (!co_await std::move(answering) || !steps.host)
        co_return;
    auto fetching = notifier->getPaymentGateway();
    const PaymentGatewayUrlResult result = co_await std::move(fetching);
    if (!steps.host)
        co_return;
    if (result.outcomeUnknown) {
        auto telling = tellUnknownRequest(steps);
        co_await std::move(telling);
        co_return;
    }
    if (!result.url && result.statusCode == kAlreadyPaid) {
        auto confirming = confirmAlreadyPaid(steps, result.error.value_or(S::current().order_paid_by_guest()));
        co_await std::move(confirming);
        co_return;
    }
    if (!result.url) {
        auto asking = showConfirmAction(steps.host, result.error.value_or(QString()),
                                        {.action = {},
                                         .actionCancel = [notifier] { notifier->resetPaymentAndBank(); },
                                         .actionTitle = S::current().tryAgain(),
                                         .destructive = true,
                                         .title = QStringLiteral("Tải URL cổng thanh toán thất bại")});
        const std::optional<bool> retry = co_await std::move(asking);
        if (steps.host && retry == true) {
            auto retrying = loadPaymentGateway(steps);
            co_await std::move(retrying);
        }
        co_return;
    }
    const auto method = notifier->checkout().getPaymentMethodSelected();
    const OrderModel order = notifier->checkout().state().order;
    auto* page = new PaymentGatewayPage(*steps.container, *result.url, method.value_or(PaymentMethod{}), order,
                                        result.requestedTotal);
    auto waiting = waitOnPage(steps, page);
    co_await std::move(waiting);
}

QCoro::Task<> selectPaymentMethod(PaymentSteps steps) {
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = steps.notifier;
    notifier->resetPaymentAndBank();
    auto confirmed = std::make_shared<bool>(false);
    auto asking = showConfirmCodeDialog(steps.host, *steps.container, [confirmed] { *confirmed = true; });
    co_await std::move(asking);
    if (!steps.host || !*confirmed)
        co_return;
    // Its yes may ask the payment server for a link: Enter answers with the cancel button.
    auto choosing = showConfirmActionWithChild(
        steps.host, new SelectPaymentMethodWidget(notifier, steps.closePayment),
        {.actionTitle = S::current().confirm(), .destructive = true, .title = S::current().payment_method()});
    const std::optional<bool> chosen = co_await std::move(choosing);
    if (!steps.host)
        co_return;
    if (chosen != true) {
        notifier->resetPaymentAndBank();
        co_return;
    }
    const auto method = notifier->checkout().getPaymentMethodSelected();
    if (method && method->isGateway) {
        auto gateway = loadPaymentGateway(steps);
        co_await std::move(gateway);
        co_return;
    }
    const auto bank = notifier->getBankSelect();
    if (bank && bank->qrType != 1) {
        auto dynamicQr = loadQrDynamicPayment(steps);
        co_await std::move(dynamicQr);
    }
}

} // namespace

PaymentSteps PaymentMethodView::steps() {
    QWidget* dialog = this;
    while (dialog && !qobject_cast<QDialog*>(dialog))
        dialog = dialog->parentWidget();
    return {dialog ? dialog : window(), &m_container, m_notifier, m_closePayment};
}

QCoro::Task<> PaymentMethodView::onSelectPaymentMethod() {
    return selectPaymentMethod(steps());
}

QCoro::Task<> PaymentMethodView::onLoadQrDynamicPayment() {
    return loadQrDynamicPayment(steps());
}

QCoro::Task<> PaymentMethodView::onLoadPaymentGateway() {
    return loadPaymentGateway(steps());
}
