#include "core/services/customer_creation.h"

#include "base/async/clock_provider.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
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
    try {
        return pendingCreations().find(phone).has_value();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The pending customer creation was not read"), std::current_exception());
        return true;
    }
}

QCoro::Task<void> CustomerCreation::create(OrderModel order, QString phone, QString firstName, QString lastName,
                                           QString birthday, QString gender, std::function<void()> onChecking) {
    if (const std::optional<PendingCustomerCreation> pending = pendingCreations().find(phone)) {
        auto settling = settlePending(order, phone, pending->sentAt, std::move(onChecking), nullptr);
        co_await std::move(settling);
        co_return;
    }
    const PendingCustomerCreation pending{.orderId = order.id,
                                          .phone = phone,
                                          .firstName = firstName,
                                          .lastName = lastName,
                                          .birthday = birthday,
                                          .gender = gender,
                                          .sentAt = m_clock->now()};
    pendingCreations().record(phone, pending);
    std::exception_ptr failure;
    try {
        auto creating = m_repository->createCustomer(order, phone, firstName, lastName, birthday, gender);
        co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !isUnknownOutcome(failure)) {
        try {
            pendingCreations().forget(phone);
        } catch (...) {
            // Still pending: the next press looks the number up and sends nothing.
            logFailure(lcCore, QStringLiteral("The settled customer creation was not forgotten"),
                       std::current_exception());
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    auto settling = settlePending(order, phone, pending.sentAt, std::move(onChecking), failure);
    co_await std::move(settling);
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
    try {
        pendingCreations().forget(phone);
    } catch (...) {
        // Still pending: the next press finds the customer again and sends nothing.
        logFailure(lcCore, QStringLiteral("The found customer creation was not forgotten"), std::current_exception());
    }
}

const Provider<std::shared_ptr<CustomerCreation>> customerCreationProvider{
    QStringLiteral("customerCreationProvider"), [](Ref& ref) {
        return std::make_shared<CustomerCreation>(ref.read(customerRepositoryProvider), ref.read(clockProvider));
    }};
