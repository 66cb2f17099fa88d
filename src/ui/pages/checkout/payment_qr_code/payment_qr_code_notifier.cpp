/*
 * Keeps the state behind the payment dialog: it mirrors the checkout's bill and loads the
 * e-invoice, the payment methods and the bank accounts. The chosen method and the invoice flag
 * live in the CheckoutNotifier and are read and changed there, while the chosen account lives
 * here. The loads of invoice, methods and accounts follow one pattern: mark loading, wait for the
 * repository, stop if disposed meanwhile, then store the result or the error text. loadBanksInfo
 * uses the bill and the chosen method, so both must be in place before it runs.
 */
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "models/restaurant_model.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/session/order_selection.h"

PaymentQRCodeNotifier::PaymentQRCodeNotifier(std::shared_ptr<OrderSelection> selection,
                                             std::shared_ptr<CheckoutNotifier> checkout, RestaurantSource restaurant,
                                             std::shared_ptr<RestaurantRepository> restaurantRepository,
                                             std::shared_ptr<OrderRepository> orderRepository, FailureReport report)
    : m_selection(std::move(selection)), m_checkout(std::move(checkout)), m_restaurant(std::move(restaurant)),
      m_restaurantRepository(std::move(restaurantRepository)), m_orderRepository(std::move(orderRepository)),
      m_report(std::move(report)) {
    // The dialog pays the checkout's order; a later selection on the home screen does not switch it.
    if (m_checkout->state().order.id != -1)
        update([&](PaymentQRCodeState& next) { next.order = m_checkout->state().order; });
    else
        getOrderFromHome();
    m_homeOrder =
        m_selection->listen(&OrderSelectionState::orderSelect, [this](const std::optional<OrderModel>& order) {
            // Takes fresh data for the same order, or the first order when there is none yet. With
            // order 7 held, a new version of 7 is taken and 9 is ignored; with id -1 held, 9 is
            // taken and kept from then on.
            if (order && (state().order.id == -1 || order->id == state().order.id))
                update([&](PaymentQRCodeState& next) { next.order = *order; });
        });
    // One bill: the dialog shows the checkout's, whoever changed it.
    m_checkoutBill = m_checkout->listen(
        [](const CheckoutState& checkout) {
            // The three fields are watched as one value, so a change in any of them reaches
            // followBill.
            return std::tuple(checkout.priceDataBillState, checkout.priceDataBill, checkout.priceDataBillMessageError);
        },
        [this](const auto&) { followBill(); });
    // The checkout may have loaded its bill before the dialog opened; this call takes over what is
    // already there.
    followBill();
}

void PaymentQRCodeNotifier::dispose() {
    // The selection and the checkout are shared and may outlive this notifier, so their callbacks
    // are cut off before the base class disposes the state.
    m_homeOrder.cancel();
    m_checkoutBill.cancel();
    Notifier::dispose();
}

void PaymentQRCodeNotifier::followBill() {
    const CheckoutState& checkout = m_checkout->state();
    // Bill and load state change in a single update, so a listener does not see success with the
    // previous bill.
    update([&](PaymentQRCodeState& next) {
        switch (checkout.priceDataBillState) {
        case PageStateInitializeCommon::success:
            next.pageState = PageStateInitializeCommon::success;
            next.dataBill = m_checkout->bill();
            break;
        case PageStateInitializeCommon::loading:
            // A bill on screen stays there while the next one loads; nothing is charged or posted meanwhile.
            if (next.pageState != PageStateInitializeCommon::success)
                next.pageState = PageStateInitializeCommon::loading;
            break;
        case PageStateInitializeCommon::error:
            // Unlike loading, an error replaces a bill on screen. From success, a reload leaves
            // pageState at success, and only its failure turns it to error.
            next.pageState = PageStateInitializeCommon::error;
            next.messageError = checkout.priceDataBillMessageError;
            break;
        }
    });
}

std::optional<QString> PaymentQRCodeNotifier::refuseStaleBill() {
    // Taken before the checkout is asked, since its refusal may start a reload and change the
    // state compared here.
    const bool shown = state().pageState == PageStateInitializeCommon::success &&
                       m_checkout->state().priceDataBillState == PageStateInitializeCommon::success &&
                       state().dataBill == m_checkout->bill();
    // After a reported payment the checkout is no longer asked, provided the bill on screen is
    // still its current one.
    if (m_checkout->state().statusPaymentGateway && shown)
        return std::nullopt;
    if (std::optional<QString> stale = m_checkout->refuseStaleBill())
        return stale;
    if (shown)
        return std::nullopt;
    // The checkout's bill is current but the dialog shows another. If 100 is shown and the
    // checkout has 120, the dialog takes over 120 and still refuses, so the cashier sees the new
    // total first; the next call finds them equal and passes.
    followBill();
    return m_checkout->staleBillText();
}

std::optional<RestaurantModel> PaymentQRCodeNotifier::restaurant() const {
    // Calling an empty std::function would throw, so a missing source counts as no restaurant.
    return m_restaurant ? m_restaurant() : std::nullopt;
}

void PaymentQRCodeNotifier::getOrderFromHome() {
    if (const auto order = m_selection->getOrderSelect())
        update([&](PaymentQRCodeState& next) { next.order = *order; });
}

void PaymentQRCodeNotifier::updateEvent(PaymentQRCodeEvent event) {
    update([&](PaymentQRCodeState& next) { next.event = event; });
}

ApiBankParam PaymentQRCodeNotifier::bankParam() const {
    // Order and total come from the dialog's own bill, so accounts are requested for the amount on
    // screen.
    return {state().dataBill.order, state().dataBill.price.totalPriceFinal.toDouble()};
}

qint64 PaymentQRCodeNotifier::paymentMethodKey() const {
    const auto method = m_checkout->getPaymentMethodSelected();
    // -1 stands for no chosen method, the same value an empty PaymentRequestKey starts with.
    return method ? method->key : -1;
}

QCoro::Task<> PaymentQRCodeNotifier::initialize() {
    // The local pointer keeps the checkout alive during the wait even if this notifier goes away.
    // Nothing of this is used afterwards; the outcome arrives through followBill.
    const std::shared_ptr<CheckoutNotifier> checkout = m_checkout;
    auto loading = checkout->refreshBill();
    co_await std::move(loading);
}

QCoro::Task<> PaymentQRCodeNotifier::loadOrderInvoice() {
    // Taken before the wait, because afterwards the flag must be asked before any member is
    // touched.
    const auto flag = disposalFlag();
    const auto own = restaurant();
    // Without e-invoices there is nothing to fetch: the state goes straight to success, and the
    // checkout's invoice flag stays as it was.
    if (!own || !own->invoiceStatus) {
        update([&](PaymentQRCodeState& next) { next.orderInvoiceState = PageStateInitializeCommon::success; });
        co_return;
    }
    update([&](PaymentQRCodeState& loading) { loading.orderInvoiceState = PageStateInitializeCommon::loading; });
    try {
        auto fetching = m_orderRepository->getOrderInvoice(state().order.id);
        const OrderInvoice invoice = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        // The flag follows the stored record: data present switches the invoice on, an empty
        // record switches it off, replacing whatever was set before.
        m_checkout->changeFlagInvoice(!invoice.isEmpty());
        update([&](PaymentQRCodeState& next) {
            next.invoice = invoice;
            next.orderInvoiceState = PageStateInitializeCommon::success;
        });
    } catch (...) {
        // A request can also fail after disposal, so the failure path needs the same check. The
        // error ends as state and is not thrown on.
        if (flag.isDisposed())
            co_return;
        update([&](PaymentQRCodeState& next) {
            next.orderInvoiceState = PageStateInitializeCommon::error;
            next.messageErrorInvoice = exceptionText(std::current_exception());
        });
    }
}

QCoro::Task<> PaymentQRCodeNotifier::loadPaymentMethod() {
    const auto flag = disposalFlag();
    // Methods from an earlier load stay in the list while loading and after a failure;
    // paymentMethodState tells whether they are current.
    update([&](PaymentQRCodeState& loading) { loading.paymentMethodState = PageStateInitializeCommon::loading; });
    try {
        auto fetching = m_restaurantRepository->getPaymentMethod(state().order.id);
        const QList<PaymentMethod> methods = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        update([&](PaymentQRCodeState& next) {
            next.paymentMethods = methods;
            next.paymentMethodState = PageStateInitializeCommon::success;
        });
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        update([&](PaymentQRCodeState& next) {
            next.paymentMethodState = PageStateInitializeCommon::error;
            next.messageErrorPaymentMethod = exceptionText(std::current_exception());
        });
    }
}

QCoro::Task<> PaymentQRCodeNotifier::loadBanksInfo() {
    const auto flag = disposalFlag();
    // Flag, method and bill are read before the wait, so the accounts are filtered by the choices
    // that held when the request was made.
    const bool flagInvoice = m_checkout->state().flagInvoice;
    const auto method = m_checkout->getPaymentMethodSelected();
    const ApiBankParam param = bankParam();
    // The old accounts and the choice are cleared at once, so an account of the previous method
    // cannot stay selected while the new list loads or after it fails.
    update([&](PaymentQRCodeState& loading) {
        loading.bankInfoState = PageStateInitializeCommon::loading;
        loading.banks.clear();
        loading.bankSelect.reset();
    });
    try {
        auto fetching = m_restaurantRepository->getBanks(param);
        const QList<UserBankModel> received = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        QList<UserBankModel> banks;
        for (const UserBankModel& bank : received) {
            // An account without useInvoice fits both cases. With the flag on, unset and true pass
            // and false is dropped. Without a chosen method no account passes, and the load still
            // ends in success with an empty list.
            const bool fitsInvoice = !bank.useInvoice || *bank.useInvoice == flagInvoice;
            if (fitsInvoice && method && bank.listPaymentId.contains(method->key))
                banks << bank;
        }
        // A single match is chosen before the state turns to success, so listeners of
        // bankInfoState already find it. With none or several, the choice stays empty.
        if (banks.size() == 1)
            update([&](PaymentQRCodeState& chosen) { chosen.bankSelect = banks.first(); });
        update([&](PaymentQRCodeState& next) {
            next.banks = banks;
            next.bankInfoState = PageStateInitializeCommon::success;
        });
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        update([&](PaymentQRCodeState& next) {
            next.bankInfoState = PageStateInitializeCommon::error;
            next.messageErrorBankInfo = exceptionText(std::current_exception());
        });
    }
}

void PaymentQRCodeNotifier::changeBankSelect(std::optional<UserBankModel> bank) {
    auto next = state();
    // Passing none ends with no choice in both branches: against a chosen account it is unequal
    // and gets assigned, against none it resets what is already empty. resetPaymentAndBank relies
    // on this.
    if (bank == next.bankSelect)
        next.bankSelect.reset();
    else
        next.bankSelect = std::move(bank);
    setState(next);
}

void PaymentQRCodeNotifier::resetPaymentAndBank() {
    // The method and account of a reported payment are those the guest paid by.
    if (m_checkout->billFrozen())
        return;
    // Method and account are cleared together, because the accounts were filtered by the method
    // and one may not fit the next.
    m_checkout->changePaymentMethod(std::nullopt);
    changeBankSelect(std::nullopt);
}

void PaymentQRCodeNotifier::changeTabInfoOrderSelect(qint64 index) {
    update([&](PaymentQRCodeState& next) { next.tabInfoOrderSelect = index; });
}
