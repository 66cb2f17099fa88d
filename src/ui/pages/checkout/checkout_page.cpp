/*
 * Shows an order's checkout in two columns, the ordered lines on the left and the invoice or endow
 * tab on the right, and turns taps into calls on the CheckoutNotifier. The constructor subscribes
 * to parts of the notifier's state, and the callbacks redraw the widgets that depend on them, so
 * taps do not edit the lines directly. Dish cancellation runs in free coroutines rather than page
 * methods, because the coupon release and the reload must go on after the page has closed. A
 * failed application of policies comes back as an event, which starts the retry loop here.
 */
#include "ui/pages/checkout/checkout_page.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/changes/paid_order.h"
#include "core/network/repositories/customer_repository.h"
#include "core/rules/coupon_rules.h"
#include "models/ip_order_model.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_top_bar.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/pages/checkout/cancellation_refusal.h"
#include "ui/pages/checkout/checkout_paid.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/request_cancel_widget.h"
#include "ui/pages/checkout/tab_customer_payment.h"
#include "ui/pages/checkout/tab_order_payment.h"
#include "ui/session/home_event.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/payment_cancel/payment_cancel_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/order_history_widgets.h"
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

const QString kLeaveWhileLoading = QStringLiteral("Bạn muốn thoát khỏi thanh toán?");
const QString kCouponWarningTitle = QStringLiteral("CHÚ Ý: Có mã giảm giá được áp dụng trong danh sách huỷ món");
const QString kCouponWarning = QStringLiteral("Nếu huỷ món, mã giảm giá sẽ bị huỷ theo.\nCần nhập lại mã giảm giá "
                                              "này để áp dụng cho món khác (nếu có).");
constexpr int kApplyAttempts = 3;

// The progress text of an operation's event; none for the events that end one.
std::optional<QString> progressText(CheckoutEvent event) {
    const S& s = S::current();
    // There is no default label, so compilers that warn about unhandled enumerators can point here
    // when an event is added. The return after the switch covers a value outside the enumeration.
    switch (event) {
    case CheckoutEvent::findingCustomer:
        return s.getInfoProcessing();
    case CheckoutEvent::findingCustomerO2O:
        return QStringLiteral("Đang lấy thông tin khách từ O2O");
    case CheckoutEvent::checkTicket:
        return s.checking();
    case CheckoutEvent::createCustomer:
        return s.creating_customer();
    case CheckoutEvent::applyPolicy:
        return s.applied_policy();
    case CheckoutEvent::paymentProcess:
        // The bill printers' look-up.
        return waitingForServer(s.processing() + QLatin1Char(' ') + s.payment().toLower(), 1);
    case CheckoutEvent::paidPaymentProcess:
        // The read-back of the order and bill, then the bill printers' look-up.
        return waitingForServer(s.processing() + QLatin1Char(' ') + s.payment().toLower(), 2);
    case CheckoutEvent::removeTicket:
        return s.canceling() + QLatin1Char(' ') + s.discount().toLower();
    case CheckoutEvent::cancelDishInOrder:
        // The printers' look-up and the read of the rounds before it.
        return waitingForServer(s.pending_dish_cancellation(), 2);
    case CheckoutEvent::recallCancel:
        return s.request_is_being_revoked();
    case CheckoutEvent::findingTaxCode:
        return s.finding_by_tax_code();
    case CheckoutEvent::checkingWithServer:
        return s.checking_with_server();
    case CheckoutEvent::removeCustomer:
        return QStringLiteral("Đang xoá khách hàng");
    case CheckoutEvent::checkPaymentMethod:
        return QStringLiteral("Đang kiểm tra phương thức thanh toán");
    case CheckoutEvent::normal:
    case CheckoutEvent::applyPolicyError:
    case CheckoutEvent::applyPolicyErrorRetry:
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether two cancellations ask for the same units of the same lines.
bool sameCancellation(const QList<ProductCheckoutModel>& left, const QList<ProductCheckoutModel>& right) {
    // The pairs are sorted, so the order of the lines does not matter: (7, -1), (3, -2) equals (3,
    // -2), (7, -1), while (3, -1) in place of (3, -2) makes them differ. A line listed twice stays
    // two pairs.
    const auto units = [](const QList<ProductCheckoutModel>& lines) {
        QList<std::pair<qint64, qint64>> asked;
        for (const ProductCheckoutModel& line : lines)
            asked.append({line.id, line.quantityCancel});
        std::sort(asked.begin(), asked.end());
        return asked;
    };
    return units(left) == units(right);
}

bool warnsCoupon(const QList<CustomerPolicyModel>& coupons, const QList<ProductCheckoutModel>& lines) {
    // Only coupons with `only` set can warn, and a rule is matched to a line by name, not by id.
    // With no coupons or no lines the answer is false.
    return std::any_of(coupons.begin(), coupons.end(), [&lines](const CustomerPolicyModel& coupon) {
        return coupon.only &&
               std::any_of(coupon.discount.begin(), coupon.discount.end(), [&lines](const DiscountPolicy& rule) {
                   return std::any_of(lines.begin(), lines.end(),
                                      [&rule](const ProductCheckoutModel& line) { return rule.name == line.name; });
               });
    });
}

// Declared ahead because the two coroutines call each other: an unknown outcome leads to the
// question, and its answer may start the cancellation again with settling true. The arguments are
// passed by value so that they live in the coroutine's frame, and the widgets as QPointer, which
// turns null if they are destroyed during a wait.
QCoro::Task<> cancelDishes(ProviderContainer* container, QPointer<CheckoutPage> page, QPointer<QWidget> button,
                           CheckoutState pressed, QList<ProductModel> menu, QString reason, bool settling);

// The cancellation of the order whose outcome is not known: checked again, or settled by the waiter's answer.
QCoro::Task<> askAboutPendingCancellation(ProviderContainer* container, QPointer<CheckoutPage> page,
                                          QPointer<QWidget> button, CheckoutState pressed, QList<ProductModel> menu,
                                          QString reason, QString detail) {
    // A failed read is only logged. The question is still asked, without its time, and the missing
    // record later means that the cancelled lines are not known.
    std::optional<PendingDishCancellation> pending;
    try {
        pending = DishCancellation::pendingOf(pressed.order.id);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending dish cancellation was not read"), std::current_exception());
    }
    const PendingChangeQuestion question =
        dishCancellationQuestion(pressed.order, pending ? std::optional(pending->sentAt) : std::nullopt);
    // The callback given to the question shares ownership, so the notifier stays alive while the
    // question is open, even if the page closes.
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    auto asking =
        askPendingChange(page, *container, question, detail, [checkout](bool cancelled, ConfirmAnswer confirm) {
            return checkout->answerPendingCancellation(cancelled, std::move(confirm));
        });
    const PendingChangeChoice choice = co_await std::move(asking);
    if (!page || checkout->isDisposed() || choice == PendingChangeChoice::close)
        co_return;
    // Not cancelled: the marked lines stay marked for the next press.
    if (choice == PendingChangeChoice::notArrived)
        co_return;
    // Cancelled, but what it cancelled could not be read: nothing tells which lines went, so nothing more goes.
    if (choice != PendingChangeChoice::checkAgain && !pending) {
        // The marks go and the order is read again, for the waiter to look at.
        if (!checkout->isDisposed()) {
            // The call switches the mode over, so it is made only while the mode is on; otherwise
            // it would turn it on.
            if (checkout->state().isCancelDish)
                checkout->changeCancelDish();
            container->invalidate(productCheckoutProvider);
        }
        auto shown = showMessageDialog(page, S::current().cancelled_unread());
        co_await std::move(shown);
        co_return;
    }
    // Checked again, or cancelled with its ticket to ask about.
    auto again = cancelDishes(container, page, button, std::move(pressed), std::move(menu), std::move(reason), true);
    co_await std::move(again);
}

// Cancels the marked lines of the state captured at the press (`settling` a pending cancellation: no question
// first), then releases the coupons that what was cancelled invalidates and reloads the order.
QCoro::Task<> cancelDishes(ProviderContainer* container, QPointer<CheckoutPage> page, QPointer<QWidget> button,
                           CheckoutState pressed, QList<ProductModel> menu, QString reason, bool settling) {
    QList<ProductCheckoutModel> lines = pressed.products;
    // Marked lines carry a negative count: a line with -2 stays in the list, one with 0 goes.
    lines.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
    // With a cancellation pending, the press goes on even when no line is marked, since it then
    // settles the earlier one.
    const bool pending = DishCancellation::hasPending(pressed.order.id);
    if (lines.isEmpty() && !pending) {
        startDetached(showMessageDialog(page, S::current().quantity_not_selected_yet()));
        co_return;
    }
    // The coupon question belongs to a fresh cancellation only. Dismissing it leaves the answer
    // empty, which differs from true and so counts as a refusal.
    if (!settling && !pending && warnsCoupon(pressed.coupons, lines)) {
        auto asking = showConfirmAction(page, kCouponWarning,
                                        ConfirmActionOptions{.destructive = true, .title = kCouponWarningTitle});
        const std::optional<bool> agreed = co_await std::move(asking);
        if (!page || agreed != true)
            co_return;
    }
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    // The button stays off during the request, so that a second press cannot start the same
    // cancellation. It may be gone by the time the reply comes, hence the check before it is
    // turned on again.
    if (button)
        button->setEnabled(false);
    auto cancelling = checkout->cancelDishInOrder(reason, printRetryDialog(page), lines);
    const CancelDishInOrderStatus status = co_await std::move(cancelling);
    // A press refused while another cancellation runs leaves the button to that one.
    if (button && !checkout->isCancelling())
        button->setEnabled(true);
    // What the back end cancelled: the marked lines, or those of the earlier cancellation this press settled.
    const CheckoutNotifier::CancellationEnd cancelled = checkout->lastCancellation();
    // A refusal ends the press here: the lines stay marked, no coupon is released and the order is
    // not read again.
    if (status == CancelDishInOrderStatus::error) {
        if (page && !checkout->isDisposed())
            showCancellationRefusal(page, *checkout);
        co_return;
    }
    // Without a page there is nobody to ask, so the press ends here. Otherwise the captured
    // arguments are moved into the question, and nothing below may use them, which the return
    // ensures.
    if (status == CancelDishInOrderStatus::unknown) {
        if (!page || checkout->isDisposed())
            co_return;
        auto asking = askAboutPendingCancellation(container, page, button, std::move(pressed), std::move(menu),
                                                  std::move(reason), checkout->getMessageError());
        co_await std::move(asking);
        co_return;
    }
    // An earlier cancellation settled in place of other marked lines: those were not cancelled.
    const bool othersLeft = cancelled.earlier && !lines.isEmpty() && !sameCancellation(lines, cancelled.lines);
    // At most one of these messages appears, and the lines left over come before the server's own
    // information. Errors and unknown outcomes have returned above, so the last branch is for a
    // remaining status that is not a success; the coupon release follows that one too.
    if (page && status == CancelDishInOrderStatus::success && othersLeft)
        startDetached(showMessageDialog(page, S::current().earlier_cancellation_settled()));
    else if (page && status == CancelDishInOrderStatus::success && checkout->state().messageInfo.isEmpty())
        showDoneSnackBar(page, S::current().success());
    else if (page && status == CancelDishInOrderStatus::success)
        startDetached(showMessageDialog(page, checkout->state().messageInfo));
    else if (page)
        startDetached(showMessageDialog(page, checkout->getMessageError()));
    if (!checkout->isDisposed())
        checkout->changeCancelDish();
    // The releases and the reload run in the checkout, whether or not the page stays; only the coupons of what was
    // cancelled go.
    auto releasing = checkout->releaseCouponsAfterCancellation(
        coupon_rules::couponsHitByCancellation(pressed.coupons, cancelled.lines, menu));
    // The coupons are those captured at the press and the lines those that lastCancellation
    // reported, so marks changed during the request do not decide which coupons go.
    const QStringList failures = co_await std::move(releasing);
    // With the page gone, they are told when the order's checkout opens next.
    if (!page)
        checkout->keepUnreleasedCoupons(failures);
    for (const QString& failure : failures) {
        if (page)
            startDetached(showMessageDialog(page, failure));
    }
    // A closed checkout leaves the ordered lines to whoever opens them next.
    if (!checkout->isDisposed())
        container->invalidate(productCheckoutProvider);
}

// QLabel guesses the format by default, so a name that contains markup would be drawn as rich
// text. The plain format shows it as written.
QLabel* plain(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Builds the widgets first, then subscribes to the state, then draws once, and leaves the loading
// of the order to the event loop. The order matters, because the callbacks use widgets that
// buildColumns creates.
CheckoutPage::CheckoutPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("checkoutPage"));
    // The listener does nothing itself: the page keeps the subscription in m_hold, as it does for
    // the menu in m_menuHold, and redraws through the narrower listeners below.
    m_hold = m_container.listen(checkoutProvider, [](const auto&) {});
    m_checkout = m_container.read(checkoutProvider);
    m_menuHold = m_container.listen(menuIdProvider, [](const auto&) {});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new AppTopBar(
        S::current().payment() + QStringLiteral(" · ") + m_checkout->state().order.getOrderNameMisc(), this);
    // Drops whatever the button was connected to before, so that a tap runs requestBack alone. It
    // has to come before the connect, which it would otherwise undo.
    disconnect(m_topBar->backButton(), nullptr, nullptr, nullptr);
    connect(m_topBar->backButton(), &QToolButton::clicked, this, [this] { requestBack(); });
    column->addWidget(m_topBar);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    // The stack starts with the loading, empty and column pages. The error page is not among them;
    // showPage makes it when needed, since it carries the message.
    m_loading = new AppLoadingSimpleWidget(std::nullopt, m_pages);
    m_loading->setObjectName(QStringLiteral("checkoutLoading"));
    m_pages->addWidget(m_loading);
    m_empty = new EmptyWidget({.onRefresh =
                                   [this] {
                                       startDetached(onRefreshProductCheckout());
                                   }},
                              m_pages);
    m_empty->setObjectName(QStringLiteral("checkoutEmpty"));
    m_pages->addWidget(m_empty);
    m_columns = buildColumns();
    m_pages->addWidget(m_columns);

    // Keeps the subscriptions in m_fields, which the destructor clears. The selector picks what a
    // callback depends on, and a tuple groups several fields behind one redraw.
    const auto follow = [this](auto select, auto callback) {
        m_fields.push_back(m_checkout->listen(select, callback));
    };
    follow(&CheckoutState::event, [this](CheckoutEvent event) { onEvent(event); });
    // The progress text follows the covers that operations hold, not the event, so it lasts as
    // long as the operation does.
    m_fields.push_back(m_checkout->progressCovers()->listen([this](const auto&) { refreshProgress(); }));
    // Of the two lists only their emptiness is watched, so editing a line does not switch pages.
    // The message is watched because the error page is built with it.
    follow(
        [](const CheckoutState& state) {
            return std::tuple(state.pageState, state.messageError,
                              state.products.isEmpty() && state.productCancels.isEmpty());
        },
        [this](const auto&) { showPage(); });
    follow(
        [](const CheckoutState& state) {
            return std::tuple(state.products, state.productCancels, state.isCancelDish, state.promotionItems,
                              state.viewProductSelected, state.orderHistory);
        },
        [this](const auto&) { showLines(); });
    follow(&CheckoutState::tabSelected, [this](qint64) { showTab(); });
    // A reported payment shows the Endow tab locked; the invoice tab, whose payment may be running, stays.
    follow(&CheckoutState::statusPaymentGateway, [this](bool) {
        showCancelBox();
        if (m_checkout->state().tabSelected == 1)
            showTab();
    });
    follow(&CheckoutState::unscopedPayment, [this](const std::optional<ReportedPaymentModel>& payment) {
        if (payment)
            startDetached(askAboutUnscopedPayment(*payment));
    });
    // What the bill shows against what was charged, a kept payment that does not read, and a bill known posted.
    follow(
        [](const CheckoutState& state) {
            return std::tuple(state.priceDataBill, state.priceDataBillState, state.products, state.paymentUnreadable,
                              state.readBackDiffers, state.billPosted);
        },
        [this](const auto&) {
            showCancelBox();
            const CheckoutState& state = m_checkout->state();
            // The question waits until the bill has loaded. This callback runs again whenever the
            // bill or the lines change, so m_askingUnreadable keeps a second question from opening
            // over the first.
            if (state.paymentUnreadable && state.priceDataBillState == PageStateInitializeCommon::success &&
                !m_askingUnreadable)
                startDetached(askAboutUnreadable());
        });
    // These texts were kept by a cancellation that ended after its page had closed. The check for
    // an empty list avoids a message without any coupon in it.
    follow(&CheckoutState::unreleasedCoupons, [this](const QStringList& failures) {
        if (!failures.isEmpty())
            startDetached(showMessageDialog(this, S::current().couponsNotReleasedAfterClose(
                                                      m_checkout->takeUnreleasedCoupons().join(QLatin1Char('\n')))));
    });
    follow(&CheckoutState::order, [this](const OrderModel& order) {
        m_topBar->title()->setText(S::current().payment() + QStringLiteral(" · ") + order.getOrderNameMisc());
    });
    // The first drawing is done by hand from the current state; the callbacks above take over from
    // the next change.
    showPage();
    showLines();
    showTab();
    // The order loads once the page is on screen.
    const std::weak_ptr<CheckoutNotifier> checkout = m_checkout;
    // The queued call runs from the event loop after the constructor has returned, and Qt drops it
    // if the page is destroyed first. The weak pointer keeps the call from prolonging the
    // checkout's life.
    QMetaObject::invokeMethod(
        this,
        [checkout] {
            if (const auto alive = checkout.lock())
                startDetached(alive->init());
        },
        Qt::QueuedConnection);
}

CheckoutPage::~CheckoutPage() {
    // The subscriptions go first, so that no state change calls into a page being destroyed. The
    // progress is then withdrawn the same way as when no cover is left.
    m_fields.clear();
    m_progress.show(this, std::nullopt);
}

void CheckoutPage::showCancelBox() {
    const CheckoutState& state = m_checkout->state();
    // setChecked emits toggled but not clicked, so following the state here does not run the tap
    // handler in buildColumns.
    m_cancelCheck->setChecked(state.isCancelDish);
    // Once the guest has paid, dishes are no longer cancelled here; a box left on can still be turned off, and a
    // cancellation still pending can still be checked again.
    const std::optional<QString> frozen = m_checkout->refuseFrozenBill();
    m_cancelCheck->setEnabled(!frozen || state.isCancelDish || DishCancellation::hasPending(state.order.id));
    m_cancelCheck->setToolTip(frozen.value_or(QString()));
    // Collects up to three lines, in the order posted, frozen, charge difference. The label is
    // hidden when there are none, so that it takes no room above the list.
    QStringList note;
    if (const std::optional<QString> posted = postedBillNote(*m_checkout))
        note << *posted;
    if (frozen)
        note << *frozen;
    if (const std::optional<QString> differs = m_checkout->chargeDifference())
        note << *differs;
    m_frozenNote->setText(note.join(QLatin1Char('\n')));
    m_frozenNote->setVisible(!note.isEmpty());
}

QCoro::Task<> CheckoutPage::askAboutUnreadable() {
    const QPointer<CheckoutPage> self(this);
    // Set before the wait, so that a state change while the question is open already sees it.
    // Afterwards it is cleared only if the page still exists.
    m_askingUnreadable = true;
    auto asking = askAboutUnreadablePayment(this, m_checkout);
    co_await std::move(asking);
    if (self)
        m_askingUnreadable = false;
}

// Asks whether the payment belongs to this order and, only if it does not, whether it may be
// forgotten. The payment is a copy because it is needed again after the first answer.
QCoro::Task<> CheckoutPage::askAboutUnscopedPayment(ReportedPaymentModel payment) {
    const std::shared_ptr<CheckoutNotifier> checkout = m_checkout;
    const S& s = S::current();
    auto asking = showConfirmAction(
        this, s.unscopedPaymentKept(QString::number(payment.orderId), paid_order::paymentText(payment)),
        {.actionTitle = s.unscopedPaymentIsThisOrders(),
         .destructive = true,
         .textCancel = s.unscopedPaymentNotHere(),
         .title = s.attention()});
    const std::optional<bool> here = co_await std::move(asking);
    if (checkout->isDisposed())
        co_return;
    // Closing the question gives an empty answer, which is not equal to true and is therefore
    // passed on as not this order's.
    checkout->answerUnscopedPayment(here == true);
    if (here == true)
        co_return;
    // Not this order's: it may be forgotten, so that it is no longer listed where staff leave.
    auto forgetting = showConfirmAction(
        this, s.forgetEarlierPaymentAsk(QString::number(payment.orderId), paid_order::paymentText(payment)),
        {.actionTitle = s.forgetEarlierPayment(),
         .destructive = true,
         .textCancel = s.close(),
         .title = s.attention()});
    // Forgetting needs an explicit yes; closing this second question keeps the payment.
    const std::optional<bool> forget = co_await std::move(forgetting);
    if (forget == true && !checkout->isDisposed())
        checkout->forgetUnscopedPayment(payment);
}

// Creates both columns and sets the member pointers that showLines, showCancelBox and showTab fill
// later. No line or tab content is made here, so those methods have to run before anything of the
// order shows.
QWidget* CheckoutPage::buildColumns() {
    const S& s = S::current();
    auto* columns = new QWidget(m_pages);
    columns->setObjectName(QStringLiteral("checkoutColumns"));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(columns);
    left->setObjectName(QStringLiteral("checkoutLeft"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(12, 8, 12, 12);
    leftColumn->setSpacing(6);
    auto* head = new QHBoxLayout;
    m_linesTitle = plain(QString(), QStringLiteral("checkoutLinesTitle"), left);
    m_linesTitle->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(16)).css());
    head->addWidget(m_linesTitle, 1);
    m_cancelCheck = new QCheckBox(s.cancelDish(), left);
    m_cancelCheck->setObjectName(QStringLiteral("checkoutCancelDish"));
    m_cancelCheck->setMinimumHeight(44);
    m_cancelCheck->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; %2 } QCheckBox:disabled { color: %3; } "
                       "QCheckBox::indicator { width: 26px; height: 26px; }")
            .arg(CustomStyle::redColor.name(), styleConfig().textSemiBold.css(), CustomStyle::bgButtonSecond.name()));
    connect(m_cancelCheck, &QCheckBox::clicked, this, [this](bool checked) {
        // The box follows the state; a tap only asks for the change.
        m_cancelCheck->setChecked(m_checkout->state().isCancelDish);
        // Turning the mode off needs no code and is allowed on a frozen bill; only turning it on
        // goes through the checks below.
        if (!checked) {
            m_checkout->changeCancelDish();
            return;
        }
        // A pending cancellation opens the mode even on a frozen bill, because the confirm button
        // that settles it is visible only in that mode.
        if (const std::optional<QString> frozen = m_checkout->refuseFrozenBill();
            frozen && !DishCancellation::hasPending(m_checkout->state().order.id)) {
            startDetached(showMessageDialog(this, *frozen));
            return;
        }
        const QPointer<CheckoutPage> page(this);
        const std::weak_ptr<CheckoutNotifier> checkout = m_checkout;
        // The mode changes only after the code is accepted. The bill may freeze while the dialog
        // is open, so changeCancelDish can still refuse, and its text is shown if the page is
        // there.
        startDetached(showConfirmCodeDialog(this, m_container, [page, checkout] {
            const auto alive = checkout.lock();
            if (!alive)
                return;
            if (const std::optional<QString> refused = alive->changeCancelDish(); refused && page)
                startDetached(showMessageDialog(page, *refused));
        }));
    });
    head->addWidget(m_cancelCheck);
    leftColumn->addLayout(head);
    // Why the dishes cannot be cancelled once the guest has paid.
    m_frozenNote = plain(QString(), QStringLiteral("checkoutFrozenNote"), left);
    m_frozenNote->setWordWrap(true);
    m_frozenNote->setStyleSheet(
        QStringLiteral("color: %1; font-style: italic;").arg(CustomStyle::bgButtonSecond.name()));
    leftColumn->addWidget(m_frozenNote);
    // The callback ignores the view it is given and asks the state to change; showLines then sets
    // the switch from the state.
    auto* toggle = new ButtonSwitchViewProductSelectedWidget(
        m_checkout->state().viewProductSelected, [this](bool) { m_checkout->changViewProductSelected(); }, left);
    toggle->setObjectName(QStringLiteral("checkoutViewSwitch"));
    m_viewSwitch = toggle;
    leftColumn->addWidget(toggle);
    // Made without a parent, because QScrollArea::setWidget takes ownership of it below.
    auto* listContent = new QWidget;
    listContent->setObjectName(QStringLiteral("checkoutLines"));
    m_lines = new QVBoxLayout(listContent);
    m_lines->setContentsMargins(0, 0, 4, 0);
    m_lines->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("checkoutLinesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the lines adapt to it and the horizontal
    // bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(listContent);
    auto* refresh = new RefreshDataWidget(
        scroll, [this] { startDetached(onRefreshProductCheckout()); }, RefreshEdge::both, left);
    leftColumn->addWidget(refresh, 1);
    // Shown by showLines only while the cancel mode is on. Its inner button is what
    // onPressedPaymentCancel hands on to be disabled during the request.
    m_confirmCancel = new ButtonMainWidget({.widthFactor = 0.6,
                                            .background = CustomStyle::redColor,
                                            .text = s.confirmCancelDish(),
                                            .onTap =
                                                [this] {
                                                    onPressedPaymentCancel();
                                                }},
                                           left);
    m_confirmCancel->setObjectName(QStringLiteral("checkoutConfirmCancel"));
    leftColumn->addWidget(m_confirmCancel);
    // The stretch factors 3 and 2 share the width left by the one-pixel line: with 1001 pixels the
    // lines get about 600 and the tabs about 400, as far as minimum sizes allow.
    row->addWidget(left, 3);

    auto* line = new QFrame(columns);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    row->addWidget(line);

    auto* right = new QWidget(columns);
    right->setObjectName(QStringLiteral("checkoutRight"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    m_invoiceTab = new TabCustomWidget(true, s.invoice(), right);
    m_invoiceTab->setObjectName(QStringLiteral("checkoutInvoiceTab"));
    m_endowTab = new TabCustomWidget(false, s.endow(), right);
    m_endowTab->setObjectName(QStringLiteral("checkoutEndowTab"));
    for (TabCustomWidget* tab : {m_invoiceTab, m_endowTab}) {
        tab->setMinimumHeight(52);
        tab->setCursor(Qt::PointingHandCursor);
        // Taps on the tabs are handled in the page's eventFilter, so a tab does not select itself;
        // showTab marks the selected one from the state.
        tab->installEventFilter(this);
        tabs->addWidget(tab, 1);
    }
    rightColumn->addLayout(tabs);
    // This holder stays for the life of the page, while showTab replaces what its layout contains.
    auto* content = new QWidget(right);
    m_tabContent = new QVBoxLayout(content);
    m_tabContent->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(content, 1);
    row->addWidget(right, 2);
    return columns;
}

bool CheckoutPage::eventFilter(QObject* watched, QEvent* event) {
    // Only a release inside the tab counts as a tap, so sliding off before letting go cancels it:
    // on a tab 52 pixels high, a release at y 60 does nothing. The release is consumed either way.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_invoiceTab || watched == m_endowTab)) {
        auto* tab = static_cast<QWidget*>(watched);
        if (tab->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            moveToTab(watched == m_invoiceTab ? 0 : 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CheckoutPage::keyPressEvent(QKeyEvent* event) {
    // Escape takes the same way as the back button, so it also asks before leaving a checkout that
    // is still loading.
    if (event->key() == Qt::Key_Escape) {
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The invoice tab opens at once, while the endow tab needs the code first. The cancel action of
// the code dialog selects tab 0, whichever place asked for the move.
void CheckoutPage::moveToTab(int index) {
    if (index == 0) {
        m_checkout->changeTabSelect(0);
        return;
    }
    // The dialog's callbacks hold a weak pointer, so that an answer given after the checkout has
    // closed does nothing.
    const std::weak_ptr<CheckoutNotifier> checkout = m_checkout;
    const auto choose = [checkout](qint64 tab) {
        if (const auto alive = checkout.lock())
            alive->changeTabSelect(tab);
    };
    startDetached(showConfirmCodeDialog(
        this, m_container, [choose] { choose(1); }, ConfirmCodeOptions{.cancelAction = [choose] {
            choose(0);
        }}));
}

// Leaves at once unless the order is still loading, in which case it asks first.
void CheckoutPage::requestBack() {
    if (m_checkout->state().pageState != CheckoutPageState::loading) {
        pop(this);
        return;
    }
    const QPointer<CheckoutPage> self(this);
    // The page is a parameter and not a capture, because the lambda object is gone at the end of
    // this statement while the coroutine still waits; parameters are copied into its frame.
    startDetached([](QPointer<CheckoutPage> page) -> QCoro::Task<> {
        auto asking = showConfirmAction(page, kLeaveWhileLoading);
        const std::optional<bool> leave = co_await std::move(asking);
        if (page && leave == true)
            pop(page);
    }(self));
}

QCoro::Task<> CheckoutPage::onRefreshProductCheckout() {
    // The local copy keeps the notifier alive during the load, even if the page and its own
    // pointer go meanwhile.
    const std::shared_ptr<CheckoutNotifier> checkout = m_checkout;
    auto loading = checkout->init();
    co_await std::move(loading);
}

void CheckoutPage::showPage() {
    const CheckoutState& state = m_checkout->state();
    switch (state.pageState) {
    case CheckoutPageState::loading:
        m_pages->setCurrentWidget(m_loading);
        return;
    case CheckoutPageState::loadingError: {
        // The message is fixed when the widget is made, so a new error needs a new widget.
        // removeWidget does not delete the old one, and deleteLater is used because this may run
        // from inside its own retry handler.
        if (m_error) {
            m_pages->removeWidget(m_error);
            m_error->deleteLater();
        }
        const std::weak_ptr<CheckoutNotifier> checkout = m_checkout;
        m_error = new AppErrorWidget({.onRetry =
                                          [checkout] {
                                              if (const auto alive = checkout.lock())
                                                  startDetached(alive->init());
                                          },
                                      .message = m_checkout->getMessageError()},
                                     m_container, m_pages);
        m_error->setObjectName(QStringLiteral("checkoutError"));
        m_pages->addWidget(m_error);
        m_pages->setCurrentWidget(m_error);
        return;
    }
    case CheckoutPageState::normal:
        // Cancel requests alone keep the columns up even with no product left, since showLines
        // lists them there.
        m_pages->setCurrentWidget(state.products.isEmpty() && state.productCancels.isEmpty() ? m_empty : m_columns);
        return;
    }
}

// Redraws the left column from the state. The list is emptied and rebuilt on each call, so nothing
// may keep a pointer to a row, and anything a row has to remember must be in the state.
void CheckoutPage::showLines() {
    const S& s = S::current();
    const CheckoutState& state = m_checkout->state();
    m_linesTitle->setText(s.calledProducts() + QStringLiteral(" (") + QString::number(state.products.size()) +
                          QLatin1Char(')'));
    showCancelBox();
    // The cast is valid because buildColumns stores a ButtonSwitchViewProductSelectedWidget, and
    // nothing else, in m_viewSwitch.
    static_cast<ButtonSwitchViewProductSelectedWidget*>(m_viewSwitch)->setView(state.viewProductSelected);
    m_confirmCancel->setVisible(state.isCancelDish);
    clearLayout(m_lines);
    QWidget* holder = m_lines->parentWidget();
    // The history view takes the place of the cancel requests, promotions and product lines, hence
    // the early return.
    if (state.viewProductSelected == ViewProductSelected::orderHistory) {
        m_lines->addWidget(new ViewOrderHistoryWidget(state.orderHistory, m_container, holder));
        m_lines->addStretch(1);
        return;
    }
    if (!state.productCancels.isEmpty())
        m_lines->addWidget(new RequestCancelWidget(m_container, holder));
    m_lines->addWidget(new PromotionItemWidget(state.promotionItems, holder));
    const std::weak_ptr<CheckoutNotifier> checkout = m_checkout;
    for (const ProductCheckoutModel& line : state.products) {
        // A line with a final quantity of 0 gets no row, one with 1 does.
        if (line.getQuantityFinal() < 1)
            continue;
        // The callback keeps its own copy of the line, because the loop variable refers into a
        // state that may be replaced before the tap.
        auto* view = new ProductCheckoutLineWidget(
            m_container, line, state.isCancelDish,
            [checkout, line](qint64 count, bool replace) {
                if (const auto alive = checkout.lock())
                    alive->removeDish(line, count, replace);
            },
            true, true, holder);
        view->setObjectName(QStringLiteral("checkoutLine"));
        m_lines->addWidget(view);
    }
    // The stretch takes up the spare height, so a short list stays at the top instead of spreading
    // out.
    m_lines->addStretch(1);
}

// Only the selected tab's widget is built, anew on each call, so input that lives just in a tab's
// widgets does not survive a change of tab.
void CheckoutPage::showTab() {
    const qint64 selected = m_checkout->state().tabSelected;
    m_invoiceTab->setSelected(selected == 0);
    m_endowTab->setSelected(selected == 1);
    clearLayout(m_tabContent);
    QWidget* holder = m_tabContent->parentWidget();
    if (selected == 1) {
        m_tabContent->addWidget(new TabCustomerPayment(m_container, {}, true, holder));
        return;
    }
    // The tab's callbacks use a guarded pointer because they may be called from a payment flow
    // that ends after the page is gone.
    const QPointer<CheckoutPage> self(this);
    m_tabContent->addWidget(new TabOrderPayment(m_container,
                                                {.openEndowTab =
                                                     [self] {
                                                         if (self)
                                                             self->moveToTab(1);
                                                     },
                                                 .closePaid =
                                                     [self](const OrderModel& order) {
                                                         if (self)
                                                             self->closePaid(order);
                                                     },
                                                 .page = self.data()},
                                                holder));
}

// Clears what lies over the page, then closes the page itself with the paid order as its result.
// The navigator is fetched first, because it is still needed after the page has been popped.
void CheckoutPage::closePaid(const OrderModel& order) {
    Navigator* navigator = Navigator::of(this);
    // The payment dialog and whatever is over it close first.
    while (navigator->topRoute() && navigator->topRoute()->widget() != this && navigator->depth() > 1)
        navigator->pop();
    showDoneSnackBar(this, S::current().payment_success());
    refreshHomeAfterPayment(m_container);
    // Read before the pop, since the page and its hold on the checkout may be gone afterwards. For
    // the same reason the notice is shown over the navigator and not over the page.
    const std::optional<QString> notice = afterPaymentNotice(*m_checkout);
    navigator->pop(QVariant::fromValue(order));
    if (notice)
        startDetached(showMessageDialog(navigator, *notice));
}

bool CheckoutPage::progressShown() const {
    return m_progress.isOpen();
}

void CheckoutPage::refreshProgress() {
    // Operations can overlap: addCoupon still holds its own cover while runApply adds another, and
    // the top one gives the text. With no cover left, the empty text closes the progress.
    const std::optional<CheckoutEvent> cover = m_checkout->progressCovers()->top();
    m_progress.show(this, cover ? progressText(*cover) : std::nullopt);
}

void CheckoutPage::onEvent(CheckoutEvent event) {
    // Only a failure of an application started with retry true arrives here as applyPolicyError;
    // the loop's own failures carry the other event and are passed over.
    if (event != CheckoutEvent::applyPolicyError)
        return;
    // Started once the failed application has returned, so that the retries are not refused as overlapping.
    const QPointer<CheckoutPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                startDetached(self->onRetryApplyPolicy());
        },
        Qt::QueuedConnection);
}

// Applies again up to kApplyAttempts times and then offers the endow tab. It ends early and
// silently once an application succeeds or the page is gone.
QCoro::Task<> CheckoutPage::onRetryApplyPolicy() {
    const QPointer<CheckoutPage> self(this);
    const std::shared_ptr<CheckoutNotifier> checkout = m_checkout;
    const S& s = S::current();
    // A refusal marked as final would only be repeated by the server, so the loop is skipped and
    // the endow question comes straight away.
    if (!checkout->state().ignoreRetryApplyPolicy) {
        // Failures 1 and 2 each show their text with a try-again button, and the next attempt
        // starts when that message closes. Failure 3 leaves the loop without it and goes on to the
        // question below.
        for (int attempt = 1; attempt <= kApplyAttempts; ++attempt) {
            auto applying = checkout->applyCustomerPolicy(false, false);
            const std::optional<QString> failure = co_await std::move(applying);
            if (!self || !failure)
                co_return;
            if (attempt == kApplyAttempts)
                break;
            auto telling =
                showMessageDialog(this, *failure,
                                  MessageDialogOptions{.textAction = s.tryAgain(),
                                                       .title = s.attention_endow_has_not_been_applied_successfully()});
            co_await std::move(telling);
            if (!self)
                co_return;
        }
    }
    auto telling = showMessageApplyPolicyError();
    co_await std::move(telling);
}

QCoro::Task<> CheckoutPage::showMessageApplyPolicyError() {
    const S& s = S::current();
    const QPointer<CheckoutPage> self(this);
    // The action goes through moveToTab, so the code is asked for here just as after a tap on the
    // tab. The text is the notifier's latest error message.
    auto asking =
        showConfirmAction(this, m_checkout->getMessageError(),
                          ConfirmActionOptions{.action =
                                                   [self] {
                                                       if (self)
                                                           self->moveToTab(1);
                                                   },
                                               .actionTitle = s.go_to_the_endow_tab(),
                                               .textCancel = s.close(),
                                               .title = s.attention_endow_has_not_been_applied_successfully()});
    co_await std::move(asking);
}

void CheckoutPage::onPressedPaymentCancel() {
    // The state and the menu are copied before the reason is asked for, so the cancellation covers
    // the lines marked at the press, whatever changes while the dialog is open.
    const CheckoutState pressed = m_checkout->state();
    const QList<ProductModel> menu = m_container.read(menuIdProvider)->state().products;
    // The container is passed on its own because the cancellation may outlive the page, and going
    // through the page would then fail.
    ProviderContainer* container = &m_container;
    const QPointer<CheckoutPage> self(this);
    const QPointer<QWidget> button(m_confirmCancel->button());
    showPaymentCancelDialog(this, [container, self, button, pressed, menu](QString reason) {
        startDetached(cancelDishes(container, self, button, pressed, menu, std::move(reason), false));
    });
}

// Builds the question about a cancellation whose outcome is not known. `since` is empty when the
// record of the pending cancellation could not be read; the finding is looked up by order id and
// does not depend on it.
PendingChangeQuestion dishCancellationQuestion(const OrderModel& order, std::optional<DateTime> since) {
    const S& s = S::current();
    return {.what = pendingChangeName(s.pending_dish_cancellation(), order.getNameView()),
            .since = since,
            .arrivedTitle = s.answer_dishes_cancelled(),
            .notArrivedTitle = s.answer_dishes_not_cancelled(),
            .finding = DishCancellation::findingOf(order.id)};
}
