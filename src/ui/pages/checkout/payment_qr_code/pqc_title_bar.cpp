/*
 * Runs the payment dialog's title bar: reloading, completing the payment and closing. Completing
 * checks for a payment method, asks for confirmation, refuses a stale bill and then passes the
 * bill lines to the owner's callback. Closing asks for the waiter code, releases the order and
 * then calls the owner's close callback. Both are coroutines that can outlast the bar, so they
 * test a guarded pointer after a wait before using its members again. A reported payment hides
 * Reload, shows the paid line and lets closing go on even if the release fails.
 */
#include "ui/pages/checkout/payment_qr_code/pqc_title_bar.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/changes/paid_order.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/checkout_paid.h"
#include "ui/pages/checkout/checkout_people_widgets.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_checker_widget.h"
#include "ui/pages/payment_gateway/payment_result_message.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// Compares the amounts once, while it is being built, so the warning describes the checkout at the
// moment the question opens.
ContentConfirmPaymentWidget::ContentConfirmPaymentWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("contentConfirmPayment"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setSpacing(12);
    auto* question = new QLabel(S::current().confirm_payment_tmp(), inner);
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("font-size: 15px;"));
    column->addWidget(question);
    // A reported amount that is not the bill's total is named before the bill posts.
    const CheckoutState& checkout = container.read(checkoutProvider)->state();
    const double bill = checkout.priceDataBill.totalPriceFinal.toDouble();
    // The warning needs a reported payment, a known amount and a difference: 90000 reported on a
    // bill of 100000 shows it, while equal amounts or a report without an amount do not. It
    // informs the cashier and does not block the confirmation.
    if (checkout.statusPaymentGateway && checkout.totalPaymentGateway &&
        checkout.totalPaymentGateway->toDouble() != bill) {
        auto* differs =
            new QLabel(S::current().paymentAmountDiffers(formatReportedAmount(checkout.totalPaymentGateway->toDouble()),
                                                         formatReportedAmount(bill)),
                       inner);
        differs->setObjectName(QStringLiteral("pqcPaidAmountDiffers"));
        differs->setWordWrap(true);
        differs->setTextFormat(Qt::PlainText);
        differs->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(CustomStyle::redColor.name()));
        column->addWidget(differs);
    }
    column->addWidget(new PQCImageBillCheckerWidget(container, true, inner));
    column->addWidget(new CheckoutNumberOfPeopleWidget(container, inner));
    column->addWidget(new CheckoutCustomerPortraitSelectWidget(container, inner));
    column->addWidget(new CheckoutNoteForWaiterWidget(container, inner));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    // Measured after all the blocks were added, since the hint grows with them. A hint of 300
    // gives a minimum of 300; a hint of 700 is cut to 480 and the rest scrolls.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height(), 480));
    outer->addWidget(scroll);
}

// The paid line and the reload button must both exist before refreshPaid runs, as it sets the
// visibility of both.
PQCTitleBar::PQCTitleBar(ProviderContainer& container, std::function<void(QList<LineItemDataBill>)> onPayment,
                         std::function<void()> closeDialog, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(paymentQrCodeProvider)),
      m_onPayment(std::move(onPayment)), m_closeDialog(std::move(closeDialog)) {
    setObjectName(QStringLiteral("pqcTitleBar"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* title = new QLabel(s.pay_bills(), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    row->addWidget(title);
    row->addStretch(1);
    // The reload callback shares ownership of the notifier and does not capture the bar.
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto* reload = new ButtonWithIconWidget({.onTap =
                                                 [notifier] {
                                                     // The three loads are started side by side and none
                                                     // is awaited, so the reset that follows does not
                                                     // wait for their results.
                                                     startDetached(notifier->initialize());
                                                     startDetached(notifier->loadOrderInvoice());
                                                     startDetached(notifier->loadPaymentMethod());
                                                     notifier->resetPaymentAndBank();
                                                 },
                                             .text = s.reload(),
                                             .background = QColor(0xE8, 0xEF, 0xE9),
                                             .foreground = CustomStyle::bgButtonMain,
                                             .icon = AppIcon::refresh},
                                            this);
    reload->setObjectName(QStringLiteral("pqcReload"));
    m_reload = reload;
    row->addWidget(reload);
    auto* complete = new ButtonWithIconWidget({.onTap = [this] { startDetached(completePayment()); },
                                               .text = s.complete_payment(),
                                               .background = CustomStyle::bgButtonMain,
                                               .foreground = CustomStyle::tcButtonMain,
                                               .icon = AppIcon::check},
                                              this);
    complete->setObjectName(QStringLiteral("pqcCompletePayment"));
    row->addWidget(complete);
    auto* closeButton = new ButtonSimpleWidget({.onTap = [this] { startDetached(close()); },
                                                .text = s.close(),
                                                .background = QColor(0xFD, 0xE7, 0xE7),
                                                .textColor = QColor(0xD3, 0x2F, 0x2F)},
                                               this);
    closeButton->setObjectName(QStringLiteral("pqcClose"));
    row->addWidget(closeButton);
    column->addLayout(row);
    m_paidLine = new QLabel(s.order_paid_by_guest(), this);
    m_paidLine->setObjectName(QStringLiteral("pqcPaidLine"));
    m_paidLine->setStyleSheet(QStringLiteral("color: #298E68; font-size: 15px; font-weight: 600;"));
    column->addWidget(m_paidLine);
    // The listener ignores the value it is given and lets refreshPaid read the state, so the first
    // call below and later changes take the same path. The first call covers a payment reported
    // before the dialog opened.
    m_subscriptions.push_back(
        m_notifier->checkout().listen(&CheckoutState::statusPaymentGateway, [this](bool) { refreshPaid(); }));
    refreshPaid();
}

void PQCTitleBar::refreshPaid() {
    // Close stays: after a reported payment it closes with the payment kept with the order.
    const bool paid = m_notifier->checkout().state().statusPaymentGateway;
    m_reload->setVisible(!paid);
    m_paidLine->setVisible(paid);
}

// Goes through its checks in order and returns at the first that fails, so m_onPayment is reached
// only with a method chosen, the cashier's consent and a bill that is not stale.
QCoro::Task<> PQCTitleBar::completePayment() {
    const QPointer<PQCTitleBar> self(this);
    const S& s = S::current();
    CheckoutNotifier& checkout = m_notifier->checkout();
    if (!checkout.getPaymentMethodSelected()) {
        auto telling = showMessageDialog(this, s.payment_method_not_select());
        co_await std::move(telling);
        co_return;
    }
    // The lines are those shown when the cashier agrees.
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto* content = new ContentConfirmPaymentWidget(m_container);
    // The check below is a callback of the dialog, so it guards its own pointer to the content,
    // over which it shows its message.
    const QPointer<QWidget> context(content);
    auto asking = showConfirmActionWithChild(
        this, content,
        {.destructive = true,
         .title = s.notification(),
         .onCheckAction =
             [notifier, context] {
                 // Reads the checkout when it is called, not when the dialog is built, so a
                 // portrait picked inside this same content counts.
                 if (notifier->checkout().getCustomerPortraitSelect())
                     return true;
                 if (context)
                     startDetached(showMessageDialog(context, S::current().customer_portrait_has_not_been_selected()));
                 return false;
             },
         .width = dialog_width::wide});
    const std::optional<bool> agreed = co_await std::move(asking);
    // An empty answer counts as a refusal, just like false. The bar is tested first because the
    // wait may have outlived it.
    if (!self || agreed != true)
        co_return;
    // The bill posted is the one on screen, and that is the checkout's current one.
    if (const std::optional<QString> stale = notifier->refuseStaleBill()) {
        auto telling = showMessageDialog(this, *stale);
        co_await std::move(telling);
        co_return;
    }
    if (m_onPayment)
        m_onPayment(notifier->state().dataBill.orderLineItems);
}

// Leaves the dialog open if the code was not confirmed, or if the release failed with no payment
// reported.
QCoro::Task<> PQCTitleBar::close() {
    const QPointer<PQCTitleBar> self(this);
    // Shared with the dialog's callback, so the flag stays valid however long the callback lives.
    // It stays false when the dialog ends without a confirmed code.
    auto confirmed = std::make_shared<bool>(false);
    auto asking = showConfirmCodeDialog(this, m_container, [confirmed] { *confirmed = true; }, {.isRequired = true});
    co_await std::move(asking);
    if (!self || !*confirmed)
        co_return;
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    // Read once before the release, so the release, the test after it and the final message all
    // follow the same answer.
    const bool reported = notifier->checkout().billFrozen();
    // After a reported payment the dialog closes whatever the release says; the payment stays with the order.
    auto unlocking = notifier->unlockOrder(!reported);
    const bool released = co_await std::move(unlocking);
    // A failed release stops the closing while nothing is reported: released false with reported
    // false keeps the dialog open, released false with reported true closes it.
    if (!self || (!released && !reported))
        co_return;
    // Looked up before the close callback, which may destroy this bar. From there on the code uses
    // locals only, and the message is shown over the window that remains.
    const QPointer<Navigator> window(Navigator::of(this));
    if (m_closeDialog)
        m_closeDialog();
    const std::optional<ReportedPaymentModel> payment = notifier->checkout().reportedPayment();
    // Without payment details the message is still shown, with an empty text in their place.
    if (reported && window)
        startDetached(showMessageDialog(
            window, S::current().reportedPaymentKept(payment ? paid_order::paymentText(*payment) : QString())));
}
