#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/payment_qr_code/checkout_payment_method_widget.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/pages/checkout/payment_qr_code/pqc_select_payment_method.h"
#include "ui/pages/payment_gateway/payment_gateway_page.h"
#include "ui/pages/payment_gateway/payment_qr_dynamic_gateway_page.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QPointer>

namespace {

constexpr qint64 kAlreadyPaid = 407;
const QString kNotPaid =
    QStringLiteral("Đơn bàn chưa thanh toán, vui lòng chọn lại Phương thức thanh toán và tiếp tục!");
const QString kPaid = QStringLiteral("Đơn bàn đã được khách hàng thanh toán, vui lòng Hoàn tất thanh toán!");

bool isAlreadyPaid(const std::optional<JsonValue>& status) {
    return status && status->json().is_number() && status->json().get<double>() == double(kAlreadyPaid);
}

std::optional<JsonNumber> amountNumber(const std::optional<JsonValue>& amount) {
    if (!amount)
        return std::nullopt;
    const Json& value = amount->json();
    if (value.is_number_integer())
        return JsonNumber(value.get<qint64>());
    if (value.is_number())
        return JsonNumber(value.get<double>());
    return std::nullopt;
}

} // namespace

QCoro::Task<> PaymentMethodView::onSelectPaymentMethod() {
    const QPointer<PaymentMethodView> self(this);
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    notifier->resetPaymentAndBank();
    auto confirmed = std::make_shared<bool>(false);
    auto asking = showConfirmCodeDialog(this, m_container, [confirmed] { *confirmed = true; });
    co_await std::move(asking);
    if (!self || !*confirmed)
        co_return;
    auto choosing = showConfirmActionWithChild(
        this, new SelectPaymentMethodWidget(notifier, m_closePayment),
        {.actionTitle = S::current().confirm(), .notCancel = true, .title = S::current().payment_method()});
    co_await std::move(choosing);
    if (!self)
        co_return;
    const auto method = notifier->checkout().getPaymentMethodSelected();
    if (method && method->isGateway) {
        auto gateway = onLoadPaymentGateway();
        co_await std::move(gateway);
        co_return;
    }
    const auto bank = notifier->getBankSelect();
    if (bank && bank->qrType != 1) {
        auto dynamicQr = onLoadQrDynamicPayment();
        co_await std::move(dynamicQr);
    }
}

QCoro::Task<> PaymentMethodView::confirmAlreadyPaid(QString title) {
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto confirming = showConfirmAction(
        this, QString(),
        {.action = [notifier] { notifier->checkout().updatePaymentGatewayInfo(JsonNumber(qint64(0)), true, true); },
         .notCancel = true,
         .title = title});
    co_await std::move(confirming);
}

QCoro::Task<> PaymentMethodView::waitOnPage(PaymentWaitPage* page) {
    const QPointer<PaymentMethodView> self(this);
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto waiting = pushPaymentWaitPage(this, page);
    const std::optional<PaymentGatewayResult> outcome = co_await std::move(waiting);
    if (!self)
        co_return;
    const bool paid = outcome && outcome->status;
    const std::optional<JsonValue> amount = outcome ? outcome->amount : std::nullopt;
    if (!paid) {
        notifier->resetPaymentAndBank();
        auto telling = showMessageDialog(this, kNotPaid);
        co_await std::move(telling);
        co_return;
    }
    notifier->checkout().updatePaymentGatewayInfo(amountNumber(amount), true);
    auto telling = showMessageDialog(this, kPaid);
    co_await std::move(telling);
}

QCoro::Task<> PaymentMethodView::onLoadQrDynamicPayment() {
    const QPointer<PaymentMethodView> self(this);
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto fetching = notifier->getQrDynamicPayment();
    const QrDynamicPaymentResult result = co_await std::move(fetching);
    if (!self)
        co_return;
    if (!result.qrData && isAlreadyPaid(result.statusCode)) {
        auto confirming = confirmAlreadyPaid(result.error.value_or(kPaid));
        co_await std::move(confirming);
        co_return;
    }
    if (!result.qrData) {
        auto asking = showConfirmAction(this, result.error.value_or(QString()),
                                        {.actionTitle = QStringLiteral("Thử lại"),
                                         .textCancel = QStringLiteral("Đóng"),
                                         .title = QStringLiteral("Tải QR thanh toán thất bại")});
        const std::optional<bool> retry = co_await std::move(asking);
        if (self && retry == true) {
            auto retrying = onLoadQrDynamicPayment();
            co_await std::move(retrying);
        }
        co_return;
    }
    const auto method = notifier->checkout().getPaymentMethodSelected();
    const auto bank = notifier->getBankSelect();
    const OrderModel order = notifier->checkout().state().order;
    if (!bank) {
        auto telling = showMessageDialog(this, QStringLiteral("Lỗi đọc thông tin bank, vui lòng thử lại"));
        co_await std::move(telling);
        co_return;
    }
    auto* page = new PaymentQrDynamicGatewayPage(*result.qrData, method.value_or(PaymentMethod{}), *bank, order,
                                                 notifier->state().dataBill.price.totalPriceFinal.toDouble());
    auto waiting = waitOnPage(page);
    co_await std::move(waiting);
}

QCoro::Task<> PaymentMethodView::onLoadPaymentGateway() {
    const QPointer<PaymentMethodView> self(this);
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto fetching = notifier->getPaymentGateway();
    const PaymentGatewayUrlResult result = co_await std::move(fetching);
    if (!self)
        co_return;
    if (!result.url && result.statusCode == kAlreadyPaid) {
        auto confirming = confirmAlreadyPaid(result.error.value_or(kPaid));
        co_await std::move(confirming);
        co_return;
    }
    if (!result.url) {
        auto asking = showConfirmAction(this, result.error.value_or(QString()),
                                        {.action = {},
                                         .actionCancel = [notifier] { notifier->resetPaymentAndBank(); },
                                         .actionTitle = QStringLiteral("Thử lại"),
                                         .title = QStringLiteral("Tải URL cổng thanh toán thất bại")});
        const std::optional<bool> retry = co_await std::move(asking);
        if (self && retry == true) {
            auto retrying = onLoadPaymentGateway();
            co_await std::move(retrying);
        }
        co_return;
    }
    const auto method = notifier->checkout().getPaymentMethodSelected();
    const OrderModel order = notifier->checkout().state().order;
    auto* page = new PaymentGatewayPage(m_container, *result.url, method.value_or(PaymentMethod{}), order,
                                        notifier->state().dataBill.price.totalPriceFinal.toDouble());
    auto waiting = waitOnPage(page);
    co_await std::move(waiting);
}
