#include "ui/pages/checkout/checkout_notifier.h"

#include "ui/session/home_notifier.h"

CheckoutNotifier::CheckoutNotifier(std::shared_ptr<HomeNotifier> home, std::shared_ptr<OrderRepository> orderRepository,
                                   std::shared_ptr<CouponRepository> couponRepository,
                                   std::shared_ptr<CustomerRepository> customerRepository,
                                   std::shared_ptr<PrintRetryEngine> printRetry, HostPing printerAnswers)
    : m_home(std::move(home)), m_orderRepository(std::move(orderRepository)),
      m_couponRepository(std::move(couponRepository)), m_customerRepository(std::move(customerRepository)),
      m_printRetry(std::move(printRetry)), m_printerAnswers(std::move(printerAnswers)) {
    const auto follow = [this](const std::optional<OrderModel>& order) {
        if (!order)
            return;
        auto next = state();
        next.order = *order;
        setState(std::move(next));
    };
    follow(m_home->getOrderSelect());
    m_orderSelect = m_home->listen(&HomeState::orderSelect, follow);
}

void CheckoutNotifier::dispose() {
    m_orderSelect.cancel();
    Notifier::dispose();
}

void CheckoutNotifier::updateEvent(CheckoutEvent event) {
    auto next = state();
    next.event = event;
    setState(std::move(next));
}

void CheckoutNotifier::changeTabSelect(qint64 tab) {
    auto next = state();
    next.tabSelected = tab;
    setState(std::move(next));
}

void CheckoutNotifier::changViewProductSelected() {
    auto next = state();
    next.viewProductSelected = next.viewProductSelected == ViewProductSelected::normal
                                   ? ViewProductSelected::orderHistory
                                   : ViewProductSelected::normal;
    setState(std::move(next));
}

void CheckoutNotifier::resetComment() {
    auto next = state();
    next.comment.reset();
    setState(std::move(next));
}

void CheckoutNotifier::changeNote(QString note) {
    auto next = state();
    next.note = std::move(note);
    setState(std::move(next));
}

void CheckoutNotifier::changeNumberOfPeople(std::optional<qint64> numberOfAdults,
                                            std::optional<qint64> numberOfChildren) {
    auto next = state();
    next.numberOfAdults = numberOfAdults.value_or(next.numberOfAdults);
    next.numberOfChildren = numberOfChildren.value_or(next.numberOfChildren);
    setState(std::move(next));
}

void CheckoutNotifier::changeBeforeNumberOfAdults(qint64 numberOfAdults) {
    auto next = state();
    next.numberOfAdults = numberOfAdults;
    next.beforeNumberOfAdults = numberOfAdults;
    setState(std::move(next));
}

void CheckoutNotifier::onChangeCustomerPortraitSelect(std::optional<CustomerPortrait> portrait) {
    auto next = state();
    next.customerPortraitSelect = std::move(portrait);
    setState(std::move(next));
}
