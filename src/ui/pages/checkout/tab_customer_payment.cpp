/*
 * Builds a scrolling column for the customer, guests, coupons and bill photos, and runs the
 * cashier's edits on them as coroutines. Four of these edits ask first, disable the control or the
 * tab, await the shared checkout notifier and then report a failure or a result. They leave the
 * customer and coupon sections alone: the notifier's state changes, and two subscriptions made in
 * the constructor rebuild the section whose fields they select. The tab can be destroyed while an
 * edit waits, so the coroutines hold it in a QPointer and test it before using it again.
 */
#include "ui/pages/checkout/tab_customer_payment.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/divider_line.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/checkout/button_find_customer.h"
#include "ui/pages/checkout/button_scan_coupon_widget.h"
#include "ui/pages/checkout/checkout_people_widgets.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_checker_widget.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/coupon_info_widget.h"
#include "ui/shared/widgets/customer_info_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tuple>

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // With plain text set, a label shows characters such as < and & literally; the QLabel default
    // would guess whether the text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(16)).css());
    return label;
}

// Builds the line that stands in an empty section. The object name tells the two uses apart:
// noCustomer and noCoupon.
QLabel* muted(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

// Each flow holds the container, which outlives every screen; dialogs are shown only while the tab is.

QCoro::Task<> applyAll(ProviderContainer* container, QPointer<QWidget> tab, QPointer<ButtonMainWidget> button,
                       std::function<void()> afterApply) {
    const S& s = S::current();
    auto asking = showConfirmAction(tab, s.messageApplyDiscount(), {.destructive = true});
    const std::optional<bool> agreed = co_await std::move(asking);
    // The answer has three values: true goes on, while false and an empty optional both compare
    // unequal to true and end the edit before anything is changed.
    if (!tab || agreed != true)
        co_return;
    // The button is tested apart from the tab, here and after the wait, because each pointer
    // becomes null on its own when its widget is destroyed.
    if (button)
        button->setEnabled(false);
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    auto applying = checkout->applyCustomerPolicy();
    const std::optional<QString> failure = co_await std::move(applying);
    // Enabled again before the outcome is examined, so that the early return below for a failure
    // or an overtaken application does not leave the button dead.
    if (button)
        button->setEnabled(true);
    // A failure is reported by the checkout page from the application's event; an application that a newer
    // one overtook has no result of its own to celebrate.
    if (failure || !tab || !checkout->billIsCurrent())
        co_return;
    // The message is started and not awaited, so afterApply does not wait for the cashier to close
    // it.
    startDetached(showMessageDialog(tab, s.messageApplyDiscountResult(),
                                    MessageDialogOptions{.title = s.congratulations(), .kind = NoticeKind::success}));
    if (afterApply)
        afterApply();
}

// Asks for a code and adds it to the order. In contrast to the removals, only the pressed button
// is disabled while the notifier works, and the rest of the tab stays usable.
QCoro::Task<> addCode(ProviderContainer* container, QPointer<QWidget> tab, QPointer<QWidget> button) {
    const S& s = S::current();
    auto asking =
        showConfirmInputDialog(tab, s.inputCode(), s.apply(), s.discountCode(),
                               ConfirmInputOptions{.maxLineInput = 1, .textInputAction = TextInputAction::done});
    const std::optional<QString> code = co_await std::move(asking);
    // A dismissed dialog gives no value and a confirmed empty field gives an empty string; neither
    // reaches addCoupon.
    if (!tab || !code || code->isEmpty())
        co_return;
    if (button)
        button->setEnabled(false);
    auto adding = container->read(checkoutProvider)->addCoupon(*code);
    const AddCouponResult result = co_await std::move(adding);
    if (button)
        button->setEnabled(true);
    // Only a failure is shown here. An added coupon appears through the subscription on the
    // coupons, which calls showCoupons.
    if (result.error && tab)
        startDetached(showFailure(tab, *result.error, result.declined,
                                  ErrorDialogOptions{.isNotifier = true, .titleMessage = result.titleError}));
}

// The coupon is taken by value, so the coroutine keeps its own copy across both waits, even if the
// coupon list is rebuilt and the widget that offered it is gone.
QCoro::Task<> removeCode(ProviderContainer* container, QPointer<QWidget> tab, CustomerPolicyModel coupon) {
    auto asking = showConfirmAction(tab, S::current().deleteDiscountCode(), {.destructive = true});
    const std::optional<bool> agreed = co_await std::move(asking);
    if (!tab || agreed != true)
        co_return;
    // Disabling the parent disables its children too, so no other edit can be started from the tab
    // during the removal. Each path on which the tab still exists must enable it again.
    tab->setEnabled(false);
    auto removing = container->read(checkoutProvider)->removeCoupon(coupon);
    const std::optional<QString> failure = co_await std::move(removing);
    if (!tab)
        co_return;
    tab->setEnabled(true);
    if (failure)
        startDetached(showMessageDialog(tab, *failure));
}

// Works in two steps whose order matters: the customer is reset first, and only if that succeeds
// are the policies applied again, now to the order without the customer.
QCoro::Task<> removeCustomer(ProviderContainer* container, QPointer<QWidget> tab) {
    auto asking = showConfirmAction(tab, S::current().removeCustomer(), {.destructive = true});
    const std::optional<bool> agreed = co_await std::move(asking);
    if (!tab || agreed != true)
        co_return;
    tab->setEnabled(false);
    // The shared pointer is held across both waits, so the second step runs on the same notifier
    // even when the tab has been destroyed in between.
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    auto resetting = checkout->resetCustomer();
    const std::optional<QString> failure = co_await std::move(resetting);
    // A failed reset ends here: the tab is given back, the failure is shown and the policies are
    // not applied.
    if (failure) {
        if (tab) {
            tab->setEnabled(true);
            startDetached(showMessageDialog(tab, *failure));
        }
        co_return;
    }
    // The result of this step is not looked at here; the tab is enabled again whether or not the
    // application failed.
    auto applying = checkout->applyCustomerPolicy();
    co_await std::move(applying);
    if (tab)
        tab->setEnabled(true);
}

} // namespace

// The layouts and subscriptions are set up before the first fill, because showCustomer and
// showCoupons write into layouts that must already exist.
TabCustomerPayment::TabCustomerPayment(ProviderContainer& container, std::function<void()> afterApply, bool editing,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_afterApply(std::move(afterApply)) {
    setObjectName(QStringLiteral("tabCustomerPayment"));
    const S& s = S::current();
    // The frozen state is read once, at construction. The flag then decides which buttons are
    // created and is passed on to the child widgets, so a tab already built keeps its mode.
    const std::shared_ptr<CheckoutNotifier> checkout = m_container.read(checkoutProvider);
    // A reported payment froze the bill: nothing of it is edited here any more.
    m_editing = editing && !checkout->billFrozen();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; the scroll area takes ownership when setWidget is called below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* customerHead = new QHBoxLayout;
    customerHead->addWidget(heading(s.customerPolicy(), content), 1);
    if (m_editing) {
        auto* find = new ButtonFindCustomer(m_container, content);
        customerHead->addWidget(find);
    }
    column->addLayout(customerHead);
    // Adding this layout to the column, which belongs to content, is what makes its parentWidget()
    // return content; showCustomer relies on that for the parent of its new widgets.
    m_customer = new QVBoxLayout;
    column->addLayout(m_customer);
    column->addWidget(dividerLine(content));
    column->addWidget(new CheckoutBeforeNumberOfPeopleWidget(m_container, m_editing, content));
    column->addWidget(dividerLine(content));

    auto* couponHead = new QHBoxLayout;
    couponHead->setSpacing(16);
    couponHead->addWidget(heading(s.discountCode(), content), 1);
    if (m_editing) {
        ProviderContainer* holder = &m_container;
        auto* add = new ButtonSquareMenuWidget({.icon = AppIcon::ticket}, content);
        add->setObjectName(QStringLiteral("addCouponButton"));
        add->setToolTip(s.inputCode());
        const QPointer<QWidget> self(this);
        // The tap captures the container and a guarded pointer instead of this, so the coroutine
        // it starts does not depend on the tab's members.
        add->setOnTap([holder, self, add] { startDetached(addCode(holder, self, add)); });
        couponHead->addWidget(add);
        couponHead->addWidget(new ButtonScanCouponWidget(content));
    }
    column->addLayout(couponHead);
    m_coupons = new QVBoxLayout;
    column->addLayout(m_coupons);
    column->addWidget(dividerLine(content));
    column->addWidget(new PQCImageBillCheckerWidget(m_container, m_editing, content));
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tabCustomerPaymentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // The apply button is placed in the outer layout, below the scroll area, so it stays in view
    // while the content scrolls. Without editing it is not created and applyButton() returns null.
    if (m_editing) {
        ProviderContainer* holder = &m_container;
        m_apply = new ButtonMainWidget({.widthFactor = 0.5, .text = s.apply()}, this);
        m_apply->setObjectName(QStringLiteral("applyPolicyButton"));
        const QPointer<QWidget> self(this);
        const QPointer<ButtonMainWidget> apply(m_apply);
        // The callback is copied into the lambda, so applyAll gets its own copy and need not read
        // m_afterApply from a tab that may be gone.
        m_apply->button()->setOnTap(
            [holder, self, apply, after = m_afterApply] { startDetached(applyAll(holder, self, apply, after)); });
        outer->addWidget(m_apply);
        outer->addSpacing(16);
    }

    // The selected values only signal that something changed; the callback ignores them and
    // showCustomer reads the current state again.
    m_customerFields = checkout->listen(
        [](const CheckoutState& state) {
            return std::tuple(state.customer, state.customerPolicies, state.customerPolicySelects);
        },
        [this](const auto&) { showCustomer(); });
    // The products are selected along with the coupons because the coupon widget is built from
    // both. The number of adults is left out, as that widget gets it through followAdults.
    m_couponFields =
        checkout->listen([](const CheckoutState& state) { return std::tuple(state.coupons, state.products); },
                         [this](const auto&) { showCoupons(); });
    // Fills both sections for the first time; later rebuilds come from the subscriptions above.
    showCustomer();
    showCoupons();
}

// Rebuilds the section from nothing: the old widgets are cleared first, then either the
// placeholder or the customer's widget is added, so repeated calls do not pile up entries.
void TabCustomerPayment::showCustomer() {
    clearLayout(m_customer);
    const CheckoutState& state = m_container.read(checkoutProvider)->state();
    QWidget* holder = m_customer->parentWidget();
    if (!state.customer) {
        m_customer->addWidget(muted(S::current().noInfo(), QStringLiteral("noCustomer"), holder));
        return;
    }
    ProviderContainer* container = &m_container;
    const QPointer<QWidget> self(this);
    m_customer->addWidget(new CustomerInfoWidget(
        *state.customer, state.customerPolicies, state.customerPolicySelects,
        [container, self] { startDetached(removeCustomer(container, self)); },
        [container](std::optional<CustomerPolicyModel> policy) {
            container->read(checkoutProvider)->onToggleCustomerPolicy(std::move(policy));
        },
        m_editing, holder));
}

// Rebuilds the coupon section in the same way, with one widget for the whole list of coupons. An
// empty list gives the placeholder and returns before any callback is made.
void TabCustomerPayment::showCoupons() {
    clearLayout(m_coupons);
    const CheckoutState& state = m_container.read(checkoutProvider)->state();
    QWidget* holder = m_coupons->parentWidget();
    if (state.coupons.isEmpty()) {
        m_coupons->addWidget(muted(S::current().notDiscountApply(), QStringLiteral("noCoupon"), holder));
        return;
    }
    ProviderContainer* container = &m_container;
    const QPointer<QWidget> self(this);
    const std::shared_ptr<CheckoutNotifier> checkout = m_container.read(checkoutProvider);
    // The adults are handed over twice: as the count at this moment, and as a function with which
    // the widget can subscribe to later counts. With 2 adults now and 3 later, adults stays 2 and
    // the 3 arrives through changed.
    CouponInfoSource source{
        .adults = state.numberOfAdults,
        .followAdults =
            [checkout](std::function<void(qint64)> changed) {
                return checkout->listen(&CheckoutState::numberOfAdults, std::move(changed));
            },
        .choose =
            [container](const CustomerPolicyModel& coupon, const DiscountPolicy& rule, qint64 count) {
                container->read(checkoutProvider)->changeSelectDiscountPromotion(coupon, rule, count);
            }};
    // Without editing, remove stays unset, so the coupon widget receives no way to start
    // removeCode.
    if (m_editing) {
        source.remove = [container, self](CustomerPolicyModel coupon) {
            startDetached(removeCode(container, self, std::move(coupon)));
        };
    }
    m_coupons->addWidget(new CouponInfoWidget(m_container, state.coupons, state.products, std::move(source), holder));
}
