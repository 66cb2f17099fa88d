#include "core/services/customer_creation.h"

#include "base/async/clock_provider.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
#include "core/services/once_per_intention.h"
#include "core/storages/pending_changes.h"
#include "models/pending_customer_creation.h"

namespace {

const PendingChanges<PendingCustomerCreation>& pendingCreations() {
    static const PendingChanges<PendingCustomerCreation> creations(QStringLiteral("customer creation"));
    return creations;
}

// Fails as a creation that is not found or still unknown, with the back end's message of the failure beside it.
[[noreturn]] void throwSettled(Reconciled reconciled, const std::exception_ptr& failure) {
    AppException untold;
    untold.messageError = withBackEndMessage(settledText(reconciled), failure);
    untold.outcome = reconciledOutcome(reconciled);
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        untold.backEndMessage = exception.backEndMessage;
    } catch (...) {
    }
    throw untold;
}

// Arrived once the number finds a customer; the back end answers a list when none has it.
QCoro::Task<Reconciled> findCreatedCustomer(std::shared_ptr<CustomerRepository> repository, OrderModel order,
                                            QString phone) {
    auto finding = repository->findCustomer(order, phone);
    const CustomerResponse found = co_await std::move(finding);
    co_return found.data.customer.json().is_object() ? Reconciled::arrived : Reconciled::notArrived;
}

} // namespace

CustomerCreation::CustomerCreation(std::shared_ptr<CustomerRepository> repository, std::shared_ptr<Clock> clock,
                                   SettleWindow window)
    : m_repository(std::move(repository)), m_clock(std::move(clock)), m_window(window) {}

bool CustomerCreation::hasPending(const QString& phone) {
    return pendingCreations().isPending(phone);
}

QCoro::Task<void> CustomerCreation::create(OrderModel order, QString phone, QString firstName, QString lastName,
                                           QString birthday, QString gender, std::function<void()> onChecking) {
    auto sending = sendOncePerIntention(
        pendingCreations(), phone,
        PendingCustomerCreation{.orderId = order.id,
                                .phone = phone,
                                .firstName = firstName,
                                .lastName = lastName,
                                .birthday = birthday,
                                .gender = gender,
                                .sentAt = m_clock->now()},
        [this, order, phone, firstName, lastName, birthday, gender] {
            return m_repository->createCustomer(order, phone, firstName, lastName, birthday, gender);
        },
        [this, order, phone, onChecking](PendingCustomerCreation pending, std::exception_ptr failure) {
            return settlePending(order, phone, pending.sentAt, onChecking, failure);
        });
    co_await std::move(sending);
}

QCoro::Task<void> CustomerCreation::settlePending(OrderModel order, QString phone, DateTime sentAt,
                                                  std::function<void()> onChecking, std::exception_ptr failure) {
    if (onChecking)
        onChecking();
    const std::shared_ptr<CustomerRepository> repository = m_repository;
    auto settling = readBackWithin([repository, order, phone] { return findCreatedCustomer(repository, order, phone); },
                                   m_window, m_clock, sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    if (reconciled == Reconciled::notArrived)
        pendingCreations().forget(phone);
    if (reconciled != Reconciled::arrived)
        throwSettled(reconciled, failure);
    pendingCreations().forgetSettled(phone);
}

const Provider<std::shared_ptr<CustomerCreation>> customerCreationProvider{
    QStringLiteral("customerCreationProvider"), [](Ref& ref) {
        return std::make_shared<CustomerCreation>(ref.read(customerRepositoryProvider), ref.read(clockProvider));
    }};
