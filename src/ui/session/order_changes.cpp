/*
 * Creates orders, attaches customers to them and prepares changes of the selected order. For an
 * order change a method takes a progress cover, describes what is wanted, and lets the change
 * engine send it, directly for a new order and through sendOrderChange for an existing one. The
 * end the engine reports then decides whether the follow-ups on reservation, customer and
 * selection run. These are coroutines whose owner can be disposed while they wait, so a disposal
 * flag taken before the wait decides whether members may be used after it.
 */
#include "ui/session/order_changes.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/text/app_util.h"
#include "core/changes/order_change_rules.h"
#include "core/network/app_exception.h"
#include "core/storages/local_storage.h"
#include "core/storages/stored_login.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

namespace {

// Call it inside a catch block only: elsewhere std::current_exception is null and there is no
// failure to put into words.
QString failureText() {
    return exceptionText(std::current_exception());
}

} // namespace

QCoro::Task<CreateNewOrderResult> OrderChanges::createNewOrder(QList<qint64> tableIds,
                                                               std::optional<ReservationModel> reservation) {
    // The hold lives in the coroutine frame until the return. As finishCreatedOrder is awaited in
    // here, a second press is refused also while the first one's customer is still being looked
    // up.
    const auto hold = m_creating.tryStart();
    if (!hold)
        co_return CreateNewOrderResult{.errorCreate = S::current().processing()};
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = m_events->coverWith(HomeEvent::createNewOrder);
    std::optional<LoginResponse> login;
    try {
        login = LocalStorage::getDataLogin();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The login was not read for a new order"), std::current_exception());
    }
    // An unreadable login does not stop the order: it is logged, and the rule gets -1 as the
    // waiter, just as for a login without a waiter id.
    auto rule = newOrderRule(m_orderRepository, m_clock, tableIds, login && login->waiterId ? *login->waiterId : -1,
                             reservation);
    rule.onChecking = checkingWithServer();
    ChangeResult<PendingOrderChange, CreateOrderResponse> result;
    try {
        auto running = runChange(rule, m_window, m_clock);
        result = co_await std::move(running);
    } catch (...) {
        // Not recorded, or its baseline not read: nothing was sent.
        logFailure(lcUi, QStringLiteral("A new order was not sent"), std::current_exception());
        // Members are off limits once the owner is disposed. The cover needs no such check,
        // because its hold keeps only a weak pointer to the covers.
        if (!flag.isDisposed())
            m_events->updateEvent();
        // outcomeUnknown stays false here: without a record and a request there is nothing to
        // check again.
        co_return CreateNewOrderResult{.errorCreate = failureText()};
    }
    if (result.end == ChangeEnd::arrived) {
        // A reply is not certain even when the order arrived, so the id can be absent in a
        // successful result.
        const std::optional<qint64> orderId = result.reply ? result.reply->orderId : std::nullopt;
        // With the owner gone the order still counts as created, but its reservation and customer
        // are left as they are.
        if (flag.isDisposed())
            co_return CreateNewOrderResult{.orderId = orderId};
        auto finishing = finishCreatedOrder(orderId, reservation);
        co_return co_await std::move(finishing);
    }
    if (!flag.isDisposed())
        m_events->updateEvent();
    // Only an unknown end sets outcomeUnknown; the other ends that get here are settled and carry
    // just their text.
    co_return CreateNewOrderResult{.errorCreate = changeEndText(result.end, result.failure),
                                   .outcomeUnknown = result.end == ChangeEnd::unknown};
}

// The order exists by now, so a failure in here never fills errorCreate. If order 57 was made and
// nobody has the phone number, the result holds orderId 57, no errorCreate, and notFound with its
// text in errorFindCustomer.
QCoro::Task<CreateNewOrderResult> OrderChanges::finishCreatedOrder(std::optional<qint64> orderId,
                                                                   std::optional<ReservationModel> reservation) {
    const auto flag = disposalFlag();
    CreateNewOrderResult result{.orderId = orderId};
    if (flag.isDisposed())
        co_return result;
    m_events->updateEvent();
    if (reservation) {
        // Not awaited: the dialog does not wait for the reservation's attempts, and their failure
        // does not show in the result.
        startDetached(updateReservation(*reservation));
        const auto phone =
            reservation->customer ? std::optional<QString>(reservation->customer->phoneNumber) : std::nullopt;
        // A missing order id or phone needs no check here, as addCustomerToOrder returns at once
        // with success for either.
        auto adding = addCustomerToOrder(orderId, phone);
        const AddCustomerToOrderResult added = co_await std::move(adding);
        result.errorFindCustomer = added.error;
        result.findCustomerStatus = added.status;
    }
    co_return result;
}

QCoro::Task<AddCustomerToOrderResult> OrderChanges::addCustomerToOrder(std::optional<qint64> orderId,
                                                                       std::optional<QString> phone) {
    // An absent phone becomes an empty text, and one of blanks is trimmed to it, so both are
    // stopped by the check below.
    const QString number = AppUtils::convertPhone(phone.value_or(QString()).trimmed());
    if (number.isEmpty() || !orderId)
        co_return AddCustomerToOrderResult{};
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = m_events->coverWith(HomeEvent::addCustomerToOrder);
    QString failure;
    try {
        auto finding = attachCustomer(m_customerRepository, *orderId, number);
        const CustomerResponse reply = co_await std::move(finding);
        // Ends the progress before the reply is examined, so it ends for a customer who was not
        // found as well.
        if (!flag.isDisposed())
            m_events->updateEvent();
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
        m_events->updateEvent();
    // The error status sets a failed request apart from notFound, where the back end did answer.
    co_return AddCustomerToOrderResult{failure, FindCustomerStatus::error};
}

QCoro::Task<UpdateOrderResult> OrderChanges::updateOrder(QList<qint64> tableIds, bool cancel,
                                                         QList<TableModel> tableSelect) {
    const ProgressCovers::Hold cover = m_events->coverWith(cancel ? HomeEvent::cancelOrder : HomeEvent::updateOrder);
    // A copy, because the waiter can select another order while this change is under way; the
    // change keeps to the order that was pressed.
    const std::optional<OrderModel> order = m_selection->state().orderSelect;
    if (!order) {
        m_events->updateEvent();
        co_return UpdateOrderResult{S::current().noOrderSelect(), -1};
    }
    // The id alone is enough: finishOrderChange passes only the id on, and updateReservationStatus
    // loads the rest.
    std::optional<ReservationModel> reservation;
    if (!order->reservationCrmId.isNull()) {
        reservation.emplace();
        reservation->id = order->reservationCrmId;
    }
    // The waiter keeps the order.
    const PendingOrderChange change{.tables = tableIds,
                                    .previousTables = order->getTableIds(),
                                    .orderId = order->id,
                                    .waiterId = storedUserId().value_or(-1),
                                    .cancel = cancel};
    // Nothing of this object is used after this wait, so no disposal flag is taken here;
    // changeOrderOnce has its own.
    auto changing = changeOrderOnce(change, *order, reservation, std::nullopt, tableSelect);
    co_return co_await std::move(changing);
}

// Goes to sendOrderChange directly and not through changeOrderOnce, which lets a single
// reservation follow the tables. Here two are involved, and finishReservationChange gives each its
// own status.
QCoro::Task<UpdateOrderResult> OrderChanges::updateReservationOrder(QList<qint64> tableIds,
                                                                    std::optional<ReservationModel> previous,
                                                                    std::optional<ReservationModel> reservation,
                                                                    QList<TableModel> tables) {
    if (!m_selection->state().orderSelect)
        co_return UpdateOrderResult{S::current().noOrderSelect(), -1};
    const OrderModel order = *m_selection->state().orderSelect;
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = m_events->coverWith(HomeEvent::updateOrder);
    // reservationChange is what tells a null reservationId that means "no reservation from now on"
    // from a change that leaves the reservation alone. The record keeps the new id, so that the
    // selection can still follow if the change is found carried out later.
    const PendingOrderChange change{.tables = tableIds,
                                    .previousTables = order.getTableIds(),
                                    .orderId = order.id,
                                    .waiterId = storedUserId().value_or(-1),
                                    .reservationChange = true,
                                    .reservationId = reservation ? reservation->id : JsonValue()};
    auto sending = sendOrderChange(change, order, reservation, std::nullopt);
    const SentChange sent = co_await std::move(sending);
    if (sent.end != ChangeEnd::arrived) {
        if (!flag.isDisposed())
            m_events->updateEvent();
        // Names the order also on failure, unlike updateOrder, which gives -1 then.
        co_return UpdateOrderResult{sent.text, order.id, sent.end == ChangeEnd::unknown, sent.earlier, sent.declined};
    }
    if (!flag.isDisposed())
        finishReservationChange(order.id, previous, reservation, tables);
    co_return UpdateOrderResult{std::nullopt, order.id};
}

void OrderChanges::finishReservationChange(qint64 orderId, const std::optional<ReservationModel>& previous,
                                           const std::optional<ReservationModel>& reservation,
                                           const QList<TableModel>& tables) {
    // The selection as it is now: the waiter may have chosen another order meanwhile.
    m_selection->setReservationOf(orderId, reservation ? reservation->id : JsonValue());
    // Both reservations are handed over whole, so updateReservationStatus compares them without
    // loading them first. The two updates run detached and neither waits for the other.
    if (reservation)
        startDetached(
            updateReservationStatus(reservation->id.toText(), ReservationStatus::process, tables, reservation));
    if (previous)
        startDetached(updateReservationStatus(previous->id.toText(), ReservationStatus::accept, tables, previous));
    m_events->updateEvent(HomeEvent::normal);
}

// The shared pointers are moved into the members, so the object keeps its repositories, selection,
// events and clock alive for as long as it lives.
OrderChanges::OrderChanges(std::shared_ptr<OrderRepository> orderRepository,
                           std::shared_ptr<ReservationRepository> reservationRepository,
                           std::shared_ptr<CustomerRepository> customerRepository,
                           std::shared_ptr<OrderSelection> selection, std::shared_ptr<SessionEvents> events,
                           std::shared_ptr<Clock> clock)
    : m_orderRepository(std::move(orderRepository)), m_reservationRepository(std::move(reservationRepository)),
      m_customerRepository(std::move(customerRepository)), m_selection(std::move(selection)),
      m_events(std::move(events)), m_clock(std::move(clock)) {}

const Provider<std::shared_ptr<OrderChanges>> orderChangesProvider{
    QStringLiteral("orderChangesProvider"), [](Ref& ref) {
        return std::make_shared<OrderChanges>(ref.read(orderRepositoryProvider),
                                              ref.read(reservationRepositoryProvider),
                                              ref.read(customerRepositoryProvider), ref.read(orderSelectionProvider),
                                              ref.read(sessionEventsProvider), ref.read(clockProvider));
    }};
