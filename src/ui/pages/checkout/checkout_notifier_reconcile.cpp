/*
 * Creates a customer and, when the outcome of the request is unknown, looks the phone number up to
 * learn whether the creation arrived.
 */
#include "ui/pages/checkout/checkout_notifier.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"

// Reading the server's state back after a change whose outcome is unknown, before the action is offered again.

QCoro::Task<void> CheckoutNotifier::createCustomerOnce(QString phone, QString firstName, QString lastName,
                                                       QString birthday, QString gender) {
    const auto flag = disposalFlag();
    const std::shared_ptr<CustomerRepository> repository = m_customerRepository;
    const OrderModel order = state().order;
    // Carried out of the handler because C++ allows no co_await inside a catch block, and the
    // look-up below has to wait.
    std::exception_ptr failure;
    try {
        auto creating = repository->createCustomer(order, phone, firstName, lastName, birthday, gender);
        co_await std::move(creating);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure) || flag.isDisposed())
        std::rethrow_exception(failure);
    updateEvent(CheckoutEvent::checkingWithServer);
    // This value stays if the look-up throws too, so that throwUntold tells a failed look-up from
    // a customer who was not found. A customer who was found ends the call as a success.
    Reconciled reconciled = Reconciled::stillUnknown;
    try {
        auto finding = repository->findCustomer(order, phone);
        const CustomerResponse found = co_await std::move(finding);
        // An empty list when no customer has the number.
        reconciled = found.data.customer.json().is_object() ? Reconciled::arrived : Reconciled::notArrived;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The customer was not looked up after its creation"), std::current_exception());
    }
    if (reconciled != Reconciled::arrived)
        throwUntold(reconciled);
}
