/*
 * Binds the checkout to one order and holds the simple edits of its state. Each edit passes a
 * lambda to update(), which changes the next state. The guest counts can affect discounts, so
 * their setters first ask refuseFrozenBill() and return its text instead of changing anything.
 */
#include "ui/pages/checkout/checkout_notifier.h"

#include "ui/session/order_selection.h"

CheckoutNotifier::CheckoutNotifier(
    std::shared_ptr<OrderSelection> selection, std::shared_ptr<OrderRepository> orderRepository,
    std::shared_ptr<CouponRepository> couponRepository, std::shared_ptr<CouponRelease> couponRelease,
    std::shared_ptr<CustomerRepository> customerRepository, std::shared_ptr<CustomerCreation> customerCreation,
    std::shared_ptr<DishCancellation> dishCancellation, std::shared_ptr<BillPost> billPost, HostPing printerAnswers,
    std::shared_ptr<Clock> clock)
    : m_selection(std::move(selection)), m_orderRepository(std::move(orderRepository)),
      m_couponRepository(std::move(couponRepository)), m_couponRelease(std::move(couponRelease)),
      m_customerRepository(std::move(customerRepository)), m_customerCreation(std::move(customerCreation)),
      m_dishCancellation(std::move(dishCancellation)), m_billPost(std::move(billPost)),
      m_printerAnswers(std::move(printerAnswers)), m_clock(std::move(clock)) {
    // Takes the order already selected, if any, before listening, so the listener below compares
    // against the right id.
    if (const std::optional<OrderModel> opened = m_selection->getOrderSelect())
        update([&](CheckoutState& next) { next.order = *opened; });
    // The checkout stays with the order it opened for (the first one selected when it opened without);
    // only news of that order (a new name) is taken.
    m_orderSelect =
        m_selection->listen(&OrderSelectionState::orderSelect, [this](const std::optional<OrderModel>& order) {
            // An id of -1 marks a checkout that has no order yet. Once it holds order 7, selecting
            // order 9 or clearing the selection is ignored, while a renamed order 7 is taken.
            if (order && (state().order.id == -1 || order->id == state().order.id))
                update([&](CheckoutState& next) { next.order = *order; });
        });
}

void CheckoutNotifier::dispose() {
    // Listening stops before the base class disposes, so a later selection change cannot call
    // update() on a disposed notifier.
    m_orderSelect.cancel();
    Notifier::dispose();
}

void CheckoutNotifier::updateEvent(CheckoutEvent event) {
    update([&](CheckoutState& next) { next.event = event; });
}

CheckoutCovers::Hold CheckoutNotifier::coverWith(CheckoutEvent event) {
    // The event is set before the cover is taken, so the state already names the operation when
    // the cover begins.
    updateEvent(event);
    return m_covers->hold(event);
}

void CheckoutNotifier::changeTabSelect(qint64 tab) {
    update([&](CheckoutState& next) { next.tabSelected = tab; });
}

void CheckoutNotifier::changViewProductSelected() {
    update([&](CheckoutState& next) {
        // Any view other than normal leads back to normal, so two calls restore the view only from
        // these two values.
        next.viewProductSelected = next.viewProductSelected == ViewProductSelected::normal
                                       ? ViewProductSelected::orderHistory
                                       : ViewProductSelected::normal;
    });
}

void CheckoutNotifier::resetComment() {
    update([&](CheckoutState& next) { next.comment.reset(); });
}

void CheckoutNotifier::changeNote(QString note) {
    update([&](CheckoutState& next) { next.note = std::move(note); });
}

std::optional<QString> CheckoutNotifier::changeNumberOfPeople(std::optional<qint64> numberOfAdults,
                                                              std::optional<qint64> numberOfChildren) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        return frozen;
    update([&](CheckoutState& next) {
        // A missing count keeps the old one: with 2 adults and 1 child, passing 3 and none gives 3
        // adults and 1 child.
        next.numberOfAdults = numberOfAdults.value_or(next.numberOfAdults);
        next.numberOfChildren = numberOfChildren.value_or(next.numberOfChildren);
    });
    return std::nullopt;
}

std::optional<QString> CheckoutNotifier::changeBeforeNumberOfAdults(qint64 numberOfAdults) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        return frozen;
    // Unlike changeNumberOfPeople(), this moves both adult counts together, so they are equal
    // afterwards.
    update([&](CheckoutState& next) {
        next.numberOfAdults = numberOfAdults;
        next.beforeNumberOfAdults = numberOfAdults;
    });
    return std::nullopt;
}

void CheckoutNotifier::onChangeCustomerPortraitSelect(std::optional<CustomerPortrait> portrait) {
    update([&](CheckoutState& next) { next.customerPortraitSelect = std::move(portrait); });
}
