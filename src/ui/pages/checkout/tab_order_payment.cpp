#include "ui/pages/checkout/tab_order_payment.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/changes/unsettled_bill.h"
#include "core/printing/operation_failure.h"
#include "core/services/bill_post.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/checkout/cancellation_refusal.h"
#include "ui/pages/checkout/checkout_paid.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_dialog.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <tuple>

namespace {

const QString kPaymentFailedTicket = QStringLiteral("Lỗi thanh toán");

// The bill of the order whose outcome is not known, named with when it was posted, for the cashier to check again
// or answer.
QCoro::Task<PendingChangeChoice> askAboutPendingBill(ProviderContainer& container, QWidget* host, QString detail) {
    const std::shared_ptr<CheckoutNotifier> checkout = container.read(checkoutProvider);
    const OrderModel order = checkout->state().order;
    std::optional<DateTime> since;
    try {
        if (const std::optional<PendingBillPost> pending = BillPost::pendingOf(order.id))
            since = pending->sentAt;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending bill was not read"), std::current_exception());
    }
    auto asking = askPendingChange(
        host, container, billQuestion(order, since), detail,
        [checkout](bool paid, ConfirmAnswer confirm) { return checkout->answerPendingBill(paid, std::move(confirm)); });
    co_return co_await std::move(asking);
}

// Where the payment's questions and failures show: the tab, or the page once the tab was rebuilt; none once
// neither is on screen.
QWidget* paymentHost(const QPointer<QWidget>& tab, const TabOrderPaymentLinks& links) {
    if (isContextAttached(tab))
        return tab;
    if (isContextAttached(links.page))
        return links.page;
    return nullptr;
}

// Pays with the lines the payment dialog hands over and the bank account chosen in it; the dialog stays open on
// a failure. A paid order closes the page even when the tab was rebuilt meanwhile.
QCoro::Task<> pay(ProviderContainer* container, QPointer<QWidget> tab, TabOrderPaymentLinks links,
                  QList<LineItemDataBill> lines) {
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    // The window's navigator outlives the page, so that the reprint notice still shows once the page closed.
    QWidget* anchor = paymentHost(tab, links);
    const QPointer<Navigator> navigator(anchor ? Navigator::of(anchor) : nullptr);
    auto paying = checkout->postBill(lines, container->read(paymentQrCodeProvider)->getBankSelect());
    const std::optional<OperationFailure> failure = co_await std::move(paying);
    // A bill whose outcome is not known: checked again, or settled by the cashier from the printed bill.
    // A refusal before the post (another change unsettled) is not the bill's question.
    if (!checkout->isPaid() && failure && !failure->unreachablePrinter && !failure->declined &&
        paymentHost(tab, links) && BillPost::hasPending(checkout->state().order.id)) {
        auto asking = askAboutPendingBill(*container, paymentHost(tab, links), failure->text);
        const PendingChangeChoice choice = co_await std::move(asking);
        if (choice == PendingChangeChoice::checkAgain) {
            auto again = pay(container, tab, links, std::move(lines));
            co_await std::move(again);
            co_return;
        }
        if (choice == PendingChangeChoice::close)
            co_return;
        // Not paid: the payment dialog stays open for the bill to be posted again, nothing else is shown.
        if (choice == PendingChangeChoice::notArrived) {
            if (QWidget* host = paymentHost(tab, links))
                startDetached(
                    showMessageDialog(host, S::current().bill_not_paid_post_again(S::current().complete_payment())));
            co_return;
        }
    }
    if (checkout->isPaid()) {
        if (links.page) {
            links.closePaid(checkout->state().order);
            co_return;
        }
        refreshHomeAfterPayment(*container);
        // The page closed during the post: the reprint notice goes to the window that is left.
        if (const std::optional<QString> notice = afterPaymentNotice(*checkout); notice && navigator)
            startDetached(showMessageDialog(navigator, *notice));
        co_return;
    }
    QWidget* host = paymentHost(tab, links);
    if (!host || !failure)
        co_return;
    // Dishes added after the report: their cancellation, and only it, is let through; then the bill charged posts.
    if (!failure->unreachablePrinter && !checkout->addedSinceReport().isEmpty()) {
        auto asking = showConfirmAction(host, failure->text,
                                        {.actionTitle = S::current().cancelAddedDishes(),
                                         .destructive = true,
                                         .textCancel = S::current().close(),
                                         .title = S::current().attention()});
        const std::optional<bool> cancel = co_await std::move(asking);
        host = paymentHost(tab, links);
        if (cancel != true || !host || checkout->isDisposed())
            co_return;
        auto cancelling = checkout->cancelAddedSinceReport(printRetryDialog(host));
        const CancelDishInOrderStatus status = co_await std::move(cancelling);
        host = paymentHost(tab, links);
        // A refusal or an outcome not known yet is a notice: the next press settles it, as on the checkout page.
        if (status == CancelDishInOrderStatus::error || status == CancelDishInOrderStatus::unknown) {
            if (host && !checkout->isDisposed())
                showCancellationRefusal(host, *checkout);
            co_return;
        }
        auto again = pay(container, tab, links, checkout->bill().orderLineItems);
        co_await std::move(again);
        co_return;
    }
    // A kept payment that does not read: the cashier says what the guest paid before anything is posted.
    if (!failure->unreachablePrinter && checkout->state().paymentUnreadable) {
        auto asking = askAboutUnreadablePayment(host, checkout);
        co_await std::move(asking);
        co_return;
    }
    if (failure->unreachablePrinter)
        startDetached(showPrinterConnectFail(host, *failure->unreachablePrinter));
    else
        startDetached(showFailure(host, failure->text, failure->declined,
                                  ErrorDialogOptions{.titleTicket = kPaymentFailedTicket}));
}

QCoro::Task<> continueToPayment(ProviderContainer* container, QPointer<QWidget> tab, QPointer<QWidget> button,
                                TabOrderPaymentLinks links) {
    const S& s = S::current();
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    // A bill known posted asks for no money and goes no second time: the order closes as paid.
    if (checkout->state().billPosted) {
        auto closing = pay(container, tab, links, {});
        co_await std::move(closing);
        co_return;
    }
    if (checkout->state().statusCancel) {
        startDetached(showMessageDialog(tab, s.noticeRequestCancel()));
        co_return;
    }
    // No payment starts while a change of the order's bill is unsettled.
    if (const std::optional<QString> unsettled = unsettled_bill::refusalBeforePost(checkout->state().order)) {
        startDetached(showMessageDialog(tab, *unsettled));
        co_return;
    }
    // A kept payment that does not read: its question, which the page's note names, opens again here first.
    if (checkout->state().paymentUnreadable) {
        auto asking = askAboutUnreadablePayment(tab, checkout);
        const bool paid = co_await std::move(asking);
        if (!paid || !tab)
            co_return;
    }
    if (!checkout->state().customer && !checkout->billFrozen()) {
        auto asking = showConfirmAction(tab, s.attention_confirm_info_customer(),
                                        ConfirmActionOptions{.actionTitle = s.add_customer_information(),
                                                             .textCancel = s.continue_payment(),
                                                             .title = s.attention()});
        const std::optional<bool> addCustomer = co_await std::move(asking);
        if (!tab || !addCustomer)
            co_return;
        if (*addCustomer) {
            links.openEndowTab();
            co_return;
        }
    }
    checkout->resetComment();
    auto confirming = showConfirmActionWithChild(tab, new ConfirmRatingToPaymentWidget,
                                                 ConfirmActionOptions{.actionTitle = s.create_bill_payment(),
                                                                      .destructive = true,
                                                                      .textCancel = s.come_back(),
                                                                      .title = s.confirm_creation_of_bill_payment()});
    const std::optional<bool> confirmed = co_await std::move(confirming);
    if (!tab || confirmed != true)
        co_return;
    // A reported payment froze the bill: it is paid as it was charged, nothing is applied again.
    if (!checkout->billFrozen()) {
        if (button)
            button->setEnabled(false);
        auto applying = checkout->applyCustomerPolicy(true);
        const std::optional<QString> failure = co_await std::move(applying);
        if (button)
            button->setEnabled(true);
        // A failed application is taken over by the checkout page's retry.
        if (failure || !tab)
            co_return;
    }
    const PaymentDialogOpener open = container->read(paymentDialogOpenerProvider);
    auto opening = open(tab, [container, tab, links](QList<LineItemDataBill> lines) {
        startDetached(pay(container, tab, links, std::move(lines)));
    });
    co_await std::move(opening);
}

} // namespace

PendingChangeQuestion billQuestion(const OrderModel& order, std::optional<DateTime> since) {
    const S& s = S::current();
    return {.what = pendingChangeName(s.pending_bill(), order.getNameView()),
            .since = since,
            .arrivedTitle = s.answer_bill_paid(),
            .notArrivedTitle = s.answer_bill_not_paid(),
            .finding = BillPost::findingOf(order.id)};
}

const Provider<PaymentDialogOpener> paymentDialogOpenerProvider{QStringLiteral("paymentDialogOpenerProvider"),
                                                                [](Ref&) {
                                                                    return PaymentDialogOpener(showPaymentQRCodeDialog);
                                                                }};

TabOrderPayment::TabOrderPayment(ProviderContainer& container, TabOrderPaymentLinks links, QWidget* parent)
    : QWidget(parent), m_container(container), m_links(std::move(links)) {
    setObjectName(QStringLiteral("tabOrderPayment"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* bill = new QWidget(this);
    m_bill = new QVBoxLayout(bill);
    m_bill->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bill, 1);
    m_pay = new ButtonMainWidget({.text = S::current().continue_text(), .height = 56}, this);
    m_pay->setObjectName(QStringLiteral("payButton"));
    ProviderContainer* holder = &m_container;
    const QPointer<QWidget> self(this);
    const QPointer<QWidget> button(m_pay->button());
    m_pay->button()->setOnTap(
        [holder, self, button, links = m_links] { startDetached(continueToPayment(holder, self, button, links)); });
    column->addWidget(m_pay);
    m_billFields =
        m_container.read(checkoutProvider)
            ->listen(
                [](const CheckoutState& state) {
                    return std::tuple(state.priceDataBillState, state.priceDataBill, state.priceDataBillMessageError);
                },
                [this](const auto&) { showBill(); });
    showBill();
}

void TabOrderPayment::showBill() {
    clearLayout(m_bill);
    const CheckoutState& state = m_container.read(checkoutProvider)->state();
    QWidget* holder = m_bill->parentWidget();
    switch (state.priceDataBillState) {
    case PageStateInitializeCommon::loading:
        m_bill->addWidget(new AppLoadingSimpleWidget(std::nullopt, holder));
        return;
    case PageStateInitializeCommon::success: {
        auto* preview = new PriceDataBillPreviewWidget(state.priceDataBill, false, holder);
        preview->setObjectName(QStringLiteral("billPreview"));
        m_bill->addWidget(preview);
        m_bill->addStretch(1);
        return;
    }
    case PageStateInitializeCommon::error: {
        ProviderContainer* container = &m_container;
        auto* error = new AppErrorSimpleWidget(
            [container] {
                const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
                // A paid bill is loaded again as it was charged: nothing the cashier chose is applied anew.
                if (checkout->refuseFrozenBill())
                    startDetached(checkout->refreshBill());
                else
                    startDetached(checkout->applyCustomerPolicy());
            },
            S::current().error_loading_invoice_data() + QLatin1Char('\n') + state.priceDataBillMessageError,
            std::nullopt, holder);
        error->setObjectName(QStringLiteral("billError"));
        m_bill->addWidget(error);
        return;
    }
    }
}

ConfirmRatingToPaymentWidget::ConfirmRatingToPaymentWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("confirmRatingToPayment"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(s.note_after_rating(), this);
    note->setWordWrap(true);
    note->setStyleSheet(
        QStringLiteral("color: %1; %2").arg(CustomStyle::redColor.name(), styleConfig().textSemiBold.css()));
    column->addWidget(note);
    column->addSpacing(12);
    const QString main = CustomStyle::mainColor.name();
    const auto item = [&main](const QString& text) {
        return QStringLiteral("<span style=\"color: %1; font-weight: 600;\">%2</span>").arg(main, text.toHtmlEscaped());
    };
    const QString comma = QStringLiteral("<span style=\"color: black;\">,</span>");
    auto* sentence =
        new QLabel(s.confirm_rating_to_payment_pre().toHtmlEscaped() + QLatin1Char(' ') + item(s.selectedDish()) +
                       comma + QLatin1Char(' ') + item(s.customer_information()) + comma + QLatin1Char(' ') +
                       item(s.discount()) + QLatin1Char(' ') + s.confirm_rating_to_payment_post().toHtmlEscaped(),
                   this);
    sentence->setObjectName(QStringLiteral("confirmRatingSentence"));
    sentence->setTextFormat(Qt::RichText);
    sentence->setWordWrap(true);
    column->addWidget(sentence);
}
