#include "ui/pages/checkout/checkout_notifier.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"

#include <QHash>

#include <cstdlib>

// Reading the server's state back after a change whose outcome is unknown, before the action is offered again.

namespace {

// Per dish, the units cancelled or waiting to be cancelled.
QHash<qint64, qint64> cancelledUnits(const ProductCheckoutResponseData& data) {
    QHash<qint64, qint64> units;
    for (const ProductCheckoutModel& line : data.orderItem)
        units[line.id] += line.quantityCancel;
    for (const ProductCancelModel& waiting : data.itemCancels)
        units[waiting.menuItemId] += waiting.quantity;
    return units;
}

} // namespace

QCoro::Task<void> CheckoutNotifier::createCustomerOnce(QString phone, QString firstName, QString lastName,
                                                       QString birthday, QString gender) {
    const auto flag = disposalFlag();
    const std::shared_ptr<CustomerRepository> repository = m_customerRepository;
    const OrderModel order = state().order;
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

QCoro::Task<ProcessOrderResponse> CheckoutNotifier::cancelDishesOnce(QString reason, OrderModel order,
                                                                     QList<ProductCheckoutModel> lines) {
    const auto flag = disposalFlag();
    const std::shared_ptr<OrderRepository> repository = m_orderRepository;
    std::optional<QHash<qint64, qint64>> before;
    try {
        auto reading = repository->getProductCheckout(order);
        before = cancelledUnits((co_await std::move(reading)).dataCheckout());
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The lines before a cancellation were not read"), std::current_exception());
    }
    std::exception_ptr failure;
    try {
        auto sending = repository->cancelDishInOrder(reason, order, lines, 0.0);
        co_return co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure) || flag.isDisposed())
        std::rethrow_exception(failure);
    Reconciled reconciled = Reconciled::stillUnknown;
    // Without the lines from before, cancellations found now could be older ones.
    if (before) {
        updateEvent(CheckoutEvent::checkingWithServer);
        try {
            auto reading = repository->getProductCheckout(order);
            const QHash<qint64, qint64> after = cancelledUnits((co_await std::move(reading)).dataCheckout());
            QHash<qint64, qint64> asked;
            for (const ProductCheckoutModel& line : lines)
                asked[line.id] += std::abs(line.quantityCancel);
            reconciled = Reconciled::arrived;
            for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
                if (after.value(it.key()) - before->value(it.key()) < it.value())
                    reconciled = Reconciled::notArrived;
            }
        } catch (...) {
            logFailure(lcUi, QStringLiteral("The lines after a cancellation were not read"), std::current_exception());
        }
        if (!flag.isDisposed())
            updateEvent(CheckoutEvent::cancelDishInOrder);
    }
    if (reconciled != Reconciled::arrived)
        throwUntold(reconciled);
    co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = std::nullopt};
}
