/*
 * Opens the payment dialog, starts its loads and turns the notifier's state into what the cashier
 * sees. showPaymentQRCodeDialog sizes the dialog from the window and waits until it closes. The
 * dialog stacks a title bar, a line and PQCPaymentOrderWidget, whose first showing starts the
 * loads. From then on a change of pageState rebuilds the columns, and a change of event opens or
 * closes the progress dialog. The title bar and the payment column share one function that closes
 * the dialog.
 */
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/pages/checkout/payment_qr_code/checkout_payment_method_widget.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/pages/checkout/payment_qr_code/pqc_tab_info_order.h"
#include "ui/pages/checkout/payment_qr_code/pqc_title_bar.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 16;

// A text marks an event that starts an operation, and onEvent opens a progress dialog for it. A
// new operation needs a case here, or it runs without one; processed and processError fall to the
// default because onEvent handles them itself.
std::optional<QString> progressText(PaymentQRCodeEvent event) {
    const S& s = S::current();
    switch (event) {
    case PaymentQRCodeEvent::findingTaxCode:
        return s.finding_by_tax_code();
    case PaymentQRCodeEvent::insertInvoice:
        return s.creating() + QStringLiteral(" ") + s.invoice().toLower();
    case PaymentQRCodeEvent::updateInvoice:
        return s.updating() + QStringLiteral(" ") + s.invoice().toLower();
    case PaymentQRCodeEvent::unlockOrder:
        return s.closing_order_payment();
    case PaymentQRCodeEvent::getPaymentGateway:
        return s.loading_payment_gateway_url();
    case PaymentQRCodeEvent::getQrDynamicPayment:
        return QStringLiteral("Đang tải mã QR thanh toán");
    default:
        return std::nullopt;
    }
}

} // namespace

PQCPaymentOrderWidget::PQCPaymentOrderWidget(ProviderContainer& container, std::function<void()> closeDialog,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_closeDialog(std::move(closeDialog)),
      m_notifier(container.read(paymentQrCodeProvider)) {
    setObjectName(QStringLiteral("pqcPaymentOrder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The bill's own view follows its changes; the columns are built again only when the load state changes.
    m_state = m_notifier->listen(&PaymentQRCodeState::pageState, [this](const auto&) { rebuild(); });
    // The handler is a coroutine because it waits for the failure message to close; the listener
    // starts it and returns at once.
    m_event = m_notifier->listen(&PaymentQRCodeState::event,
                                 [this](PaymentQRCodeEvent event) { startDetached(onEvent(event)); });
    rebuild();
}

void PQCPaymentOrderWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown several times, for instance after being hidden. The flag is set before
    // the loads start, so they start once per widget.
    if (m_started)
        return;
    m_started = true;
    // The three loads run side by side, and each reports in a state field of its own, so one that
    // fails does not hold up the others.
    startDetached(m_notifier->initialize());
    startDetached(m_notifier->loadOrderInvoice());
    startDetached(m_notifier->loadPaymentMethod());
    m_notifier->sendLogPaymentSlip();
}

void PQCPaymentOrderWidget::rebuild() {
    const PaymentQRCodeState& state = m_notifier->state();
    QWidget* content = nullptr;
    switch (state.pageState) {
    case PageStateInitializeCommon::loading:
        content = new AppLoadingSimpleWidget(std::nullopt, this);
        break;
    case PageStateInitializeCommon::error:
        // The retry asks for the bill alone; the invoice and payment method loads have their own
        // states and are not repeated here.
        content = new AppErrorSimpleWidget([notifier = m_notifier] { startDetached(notifier->initialize()); },
                                           S::current().error_loading_invoice_data(), std::nullopt, this);
        break;
    case PageStateInitializeCommon::success: {
        content = new QWidget(this);
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        // The stretches 6 and 4 share the width beside the divider: of 1000 pixels about 600 go to
        // the bill and 400 to the payment method, as far as minimum sizes allow.
        row->addWidget(new PQCTabInfoOrder(m_container, state.dataBill, content), 6);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::VLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        row->addWidget(divider);
        row->addWidget(new CheckoutPaymentMethodWidget(m_container, m_closeDialog, content), 4);
        break;
    }
    }
    replaceContent(this, m_content, content);
}

QCoro::Task<> PQCPaymentOrderWidget::onEvent(PaymentQRCodeEvent event) {
    if (const auto text = progressText(event)) {
        // One handle is kept, so an operation must end with processed or processError before the
        // next one starts; otherwise the earlier progress dialog could no longer be closed from
        // here.
        m_progress = showProcessingDialog(this, *text);
        co_return;
    }
    if (event == PaymentQRCodeEvent::processed) {
        m_progress.close();
        co_return;
    }
    if (event == PaymentQRCodeEvent::processError) {
        // The progress closes first, so the message does not appear together with it. The text is
        // read before the wait, so messageError must be set no later than this event.
        m_progress.close();
        auto telling = showMessageDialog(this, m_notifier->getMessageError());
        co_await std::move(telling);
    }
}

PaymentQRCodeDialog::PaymentQRCodeDialog(ProviderContainer& container,
                                         std::function<void(QList<LineItemDataBill>)> onPayment, QSize windowSize,
                                         QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("paymentQrCodeDialog"));
    // The empty listener holds the provider for the dialog's life. It is set before the children
    // are built, so the notifier they read is the one held here.
    m_hold = container.listen(paymentQrCodeProvider, [](const auto&) {});
    const QMargins shadow = dialogShadowMargins();
    // The shadow is added back so that the margin is measured from the visible card. A window 1280
    // wide with shadows of 10 at both sides gives 1280 - 32 + 20 = 1268.
    auto* frame = addCard(windowSize.width() - 2 * kMargin + shadow.left() + shadow.right());
    setFixedHeight(windowSize.height() - 2 * kMargin);
    QVBoxLayout* column = frame->column();
    column->setSpacing(10);
    // The close function is copied into child widgets and may be called late; once the dialog is
    // deleted, self is null and the call does nothing.
    const QPointer<PaymentQRCodeDialog> self(this);
    const auto closeDialog = [self] {
        if (self)
            self->accept();
    };
    column->addWidget(new PQCTitleBar(container, std::move(onPayment), closeDialog, frame));
    auto* line = new QFrame(frame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column->addWidget(line);
    column->addWidget(new PQCPaymentOrderWidget(container, closeDialog, frame), 1);
}

QCoro::Task<void> showPaymentQRCodeDialog(QWidget* context, std::function<void(QList<LineItemDataBill>)> onPayment) {
    Navigator* navigator = Navigator::of(context);
    // The window size is read once, at opening, and fixes the dialog's height and its card's
    // width. context is not used after this point, so it need not outlive the wait.
    auto* dialog = new PaymentQRCodeDialog(navigator->container(), std::move(onPayment), navigator->window()->size());
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
}
