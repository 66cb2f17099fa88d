/*
 * Creates and changes orders through the order repository and keeps the linked reservation and
 * customer in step with them. createNewOrder goes on to finishCreatedOrder, which closes the
 * progress and looks up the reservation's customer by phone. A create with an unknown outcome goes
 * through settleUnknownCreate, which joins the same finish if the order is found. Reservation
 * updates are started detached, so no result waits for them or carries their errors.
 */
#include "ui/session/home_notifier.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/text/app_util.h"
#include "core/network/app_exception.h"

#include <stdexcept>

namespace {

// Works only while an exception is being handled; elsewhere std::current_exception() is null.
QString failureText() {
    return exceptionText(std::current_exception());
}

} // namespace

QCoro::Task<CreateNewOrderResult> HomeNotifier::createNewOrder(QList<qint64> tableIds,
                                                               std::optional<ReservationModel> reservation) {
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = coverWith(HomeEvent::createNewOrder);
    QString failure;
    bool unknown = false;
    try {
        // The order does not exist yet, so the model carries id 0 and fixed texts. The real id
        // comes from the reply.
        OrderModel placeholder;
        placeholder.id = 0;
        placeholder.name = QStringLiteral("name");
        placeholder.misc = QStringLiteral("misc");
        auto creating = m_orderRepository->createAndUpdateOrder(tableIds, placeholder, reservation, true, std::nullopt);
        const CreateOrderResponse reply = co_await std::move(creating);
        auto finishing = finishCreatedOrder(reply.orderId, reservation);
        // Awaited inside the try, so an exception from the finishing step also reaches the handler
        // below.
        co_return co_await std::move(finishing);
    } catch (...) {
        failure = failureText();
        unknown = isUnknownOutcome(std::current_exception());
    }
    // The settling has to wait until the catch block is left, since co_await is not allowed in it.
    // It closes the progress itself, so this path skips the updateEvent below.
    if (unknown && !flag.isDisposed()) {
        auto settling = settleUnknownCreate(tableIds, reservation);
        co_return co_await std::move(settling);
    }
    if (!flag.isDisposed())
        updateEvent();
    co_return CreateNewOrderResult{.errorCreate = failure};
}

// Shared by a create that was answered and one found by reading back. A customer lookup that fails
// does not undo the order: orderId stays set and the error goes into errorFindCustomer.
QCoro::Task<CreateNewOrderResult> HomeNotifier::finishCreatedOrder(std::optional<qint64> orderId,
                                                                   std::optional<ReservationModel> reservation) {
    const auto flag = disposalFlag();
    CreateNewOrderResult result{.orderId = orderId};
    if (flag.isDisposed())
        co_return result;
    updateEvent();
    if (reservation) {
        startDetached(updateReservation(*reservation));
        const auto phone =
            reservation->customer ? std::optional<QString>(reservation->customer->phoneNumber) : std::nullopt;
        // Awaited, unlike the reservation update, because its error and status are part of the
        // result.
        auto adding = addCustomerToOrder(orderId, phone);
        const AddCustomerToOrderResult added = co_await std::move(adding);
        result.errorFindCustomer = added.error;
        result.findCustomerStatus = added.status;
    }
    co_return result;
}

QCoro::Task<AddCustomerToOrderResult> HomeNotifier::addCustomerToOrder(std::optional<qint64> orderId,
                                                                       std::optional<QString> phone) {
    const QString number = AppUtils::convertPhone(phone.value_or(QString()).trimmed());
    // A reservation without a usable phone number is not an error: the default result is returned
    // with no request and no progress shown.
    if (number.isEmpty() || !orderId)
        co_return AddCustomerToOrderResult{};
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = coverWith(HomeEvent::addCustomerToOrder);
    QString failure;
    try {
        OrderModel order;
        order.id = *orderId;
        auto finding = m_customerRepository->findCustomer(order, number);
        const CustomerResponse reply = co_await std::move(finding);
        // Closes the progress before the reply is judged, so found and not found both pass here.
        // The answer itself needs no live notifier.
        if (!flag.isDisposed())
            updateEvent();
        // The back end answers an empty list when no customer has the number.
        if (reply.data.customer.json().is_array())
            co_return AddCustomerToOrderResult{S::current().find_customer_not_found() + QStringLiteral(" (") + number +
                                                   QLatin1Char(')'),
                                               FindCustomerStatus::notFound};
        co_return AddCustomerToOrderResult{};
    } catch (...) {
        failure = failureText();
    }
    if (!flag.isDisposed())
        updateEvent();
    co_return AddCustomerToOrderResult{failure, FindCustomerStatus::error};
}

QCoro::Task<UpdateOrderResult> HomeNotifier::updateOrder(QList<qint64> tableIds, bool cancel,
                                                         QList<TableModel> tableSelect) {
    const auto flag = disposalFlag();
    // The cancel flag only chooses the progress event; the request below is built the same way for
    // both.
    const ProgressCovers::Hold cover = coverWith(cancel ? HomeEvent::cancelOrder : HomeEvent::updateOrder);
    QString failure;
    try {
        const std::optional<OrderModel> order = state().orderSelect;
        // Thrown so that a missing order leaves by the same path as a failed request: the text is
        // returned, the progress is closed and the id is -1.
        if (!order)
            throw std::runtime_error(S::current().noOrderSelect().toStdString());
        std::optional<ReservationModel> reservation;
        if (!order->reservationCrmId.isNull()) {
            reservation.emplace();
            reservation->id = order->reservationCrmId;
        }
        auto updating = m_orderRepository->createAndUpdateOrder(tableIds, *order, reservation, false, std::nullopt);
        const CreateOrderResponse reply = co_await std::move(updating);
        // Built before the disposal check, so the caller gets the order id even when the notifier
        // is gone.
        const UpdateOrderResult result{std::nullopt, reply.orderId};
        if (flag.isDisposed())
            co_return result;
        if (reservation) {
            // No tables left cancels the reservation, while one or more puts it in process.
            const auto status = tableSelect.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
            startDetached(updateReservationStatus(reservation->id.toText(), status, tableSelect));
        }
        updateEvent();
        co_return result;
    } catch (...) {
        failure = failureText();
    }
    if (!flag.isDisposed())
        updateEvent();
    co_return UpdateOrderResult{failure, -1};
}

// Changes which reservation the selected order is linked to. On success the new one goes to
// process and the previous one back to accept; either may be absent. A failure still returns the
// id of the order, and -1 stands only for no selected order.
QCoro::Task<UpdateOrderResult> HomeNotifier::updateReservationOrder(QList<qint64> tableIds,
                                                                    std::optional<ReservationModel> previous,
                                                                    std::optional<ReservationModel> reservation,
                                                                    QList<TableModel> tables) {
    if (!state().orderSelect)
        co_return UpdateOrderResult{S::current().noOrderSelect(), -1};
    // A copy, because the selection in the state may be replaced during the await.
    const OrderModel order = *state().orderSelect;
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = coverWith(HomeEvent::updateOrder);
    QString failure;
    try {
        auto updating = m_orderRepository->createAndUpdateOrder(tableIds, order, reservation, true, std::nullopt);
        co_await std::move(updating);
        if (flag.isDisposed())
            co_return UpdateOrderResult{std::nullopt, order.id};
        // The selection as it is now: the waiter may have chosen another order meanwhile.
        auto next = state();
        // If another order is selected by now, its own reservation link must not be overwritten.
        // Without a new reservation the link is reset to a default JsonValue.
        if (next.orderSelect && next.orderSelect->id == order.id) {
            next.orderSelect->reservationCrmId = reservation ? reservation->id : JsonValue();
            setState(std::move(next));
        }
        if (reservation)
            startDetached(
                updateReservationStatus(reservation->id.toText(), ReservationStatus::process, tables, reservation));
        if (previous)
            startDetached(updateReservationStatus(previous->id.toText(), ReservationStatus::accept, tables, previous));
        updateEvent(HomeEvent::normal);
        co_return UpdateOrderResult{std::nullopt, order.id};
    } catch (...) {
        failure = failureText();
    }
    if (!flag.isDisposed())
        updateEvent();
    co_return UpdateOrderResult{failure, order.id};
}
