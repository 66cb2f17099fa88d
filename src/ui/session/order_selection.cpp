/*
 * Keeps the selected order, its tables and the list of tables in one state, and refreshes them
 * from orders replies that may arrive late. An asynchronous load takes a number from a counter
 * before it waits and compares it afterwards, so an overtaken reply does not replace a newer
 * choice. A clearing, a choice and a load by id raise m_selectionChanges; an orders reload only
 * notes that number and is ordered by m_ordersReloads. A reload has to begin before its request,
 * and its ticket goes back with the reply.
 */
#include "ui/session/order_selection.h"

#include "base/async/exception_text.h"
#include "core/rules/table_names.h"
#include "core/services/left_orders.h"
#include "ui/session/session_events.h"

#include <stdexcept>

namespace {

std::optional<OrderModel> findOrder(const QList<OrderModel>& orders, qint64 orderId) {
    for (const OrderModel& order : orders) {
        if (order.id == orderId)
            return order;
    }
    return std::nullopt;
}

QList<TableModel> tablesOfOrder(const QList<TableModel>& tables, const OrderModel& order) {
    // One order name can give several keys; a table belongs to the order when its own key is among
    // them, and a table without a name never matches.
    const QStringList keys = orderNameKeys(order.name);
    QList<TableModel> found;
    for (const TableModel& table : tables) {
        if (table.name && keys.contains(tableNameKey(*table.name)))
            found << table;
    }
    return found;
}

} // namespace

OrderSelection::OrderSelection(std::shared_ptr<OrderRepository> orderRepository, std::shared_ptr<SessionEvents> events)
    : m_orderRepository(std::move(orderRepository)), m_events(std::move(events)) {}

void OrderSelection::initialize() {
    // The clearing counts as a choice, so a load already under way finds another number when it
    // resumes and cannot bring an order back.
    ++m_selectionChanges;
    update([&](OrderSelectionState& next) { next.orderSelect.reset(); });
}

void OrderSelection::setTables(QList<TableModel> tables) {
    update([&](OrderSelectionState& next) { next.tables = std::move(tables); });
}

void OrderSelection::changeOrderSelect(std::optional<OrderModel> order) {
    ++m_selectionChanges;
    selectOrder(std::move(order));
}

void OrderSelection::selectOrder(std::optional<OrderModel> order) {
    update([&](OrderSelectionState& chosen) { chosen.orderSelect = order; });

    // Matches against the tables already in the state, which is why applyOrdersReload stores the
    // reply's tables before it selects the order.
    update([&](OrderSelectionState& withTables) {
        if (order)
            withTables.tableSelect = tablesOfOrder(withTables.tables, *order);
        else
            withTables.tableSelect.clear();
    });
}

void OrderSelection::setReservationOf(qint64 orderId, JsonValue reservationCrmId) {
    // A reservation for an order that is no longer selected is dropped; the check also guards the
    // dereference below.
    if (!state().orderSelect || state().orderSelect->id != orderId)
        return;
    update([&](OrderSelectionState& next) { next.orderSelect->reservationCrmId = std::move(reservationCrmId); });
}

QCoro::Task<> OrderSelection::loadingChangeOrderSelect(qint64 orderId, LoadCover look) {
    // The flag and the local pointer are taken before the wait, because afterwards no member may
    // be used until the flag has been checked.
    const auto flag = disposalFlag();
    const std::shared_ptr<SessionEvents> events = m_events;
    // Held in the coroutine frame, so each way out, the early ones included, lifts the cover.
    ProgressCovers::Hold cover;
    if (look == LoadCover::shown)
        cover = events->coverWith(HomeEvent::loadingChangeOrderCurrent);
    // With the counter at 4 this load takes 5; a changeOrderSelect during the wait makes it 6, and
    // the order found is then dropped.
    const quint64 choice = ++m_selectionChanges;
    ++m_runningOrderLoads;
    std::optional<OrderModel> found;
    QString failure;
    try {
        auto loading = m_orderRepository->getOrders();
        const OrdersResponse reply = co_await std::move(loading);
        found = findOrder(reply.data.userUsing, orderId);
        // An order missing from the reply takes the path of a failed request: both clear the
        // selection and show a reason.
        if (!found)
            throw std::runtime_error("Không tìm thấy đơn bàn");
    } catch (...) {
        found.reset();
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    // Counted down before the overtaken loads leave, so that the last of them sees 0.
    --m_runningOrderLoads;

    if (choice != m_selectionChanges) {
        // Overtaken by a newer choice: only the progress of the last running load is closed.
        if (m_runningOrderLoads == 0 && events->state().event == HomeEvent::loadingChangeOrderCurrent)
            events->updateEvent();
        co_return;
    }
    update([&](OrderSelectionState& next) { next.orderSelect = found; });
    if (found) {
        // An unseen load leaves the event alone, unless it is the progress of a load it overtook.
        if (look == LoadCover::shown || events->state().event == HomeEvent::loadingChangeOrderCurrent)
            events->updateEvent();
    } else {
        events->showError(QStringLiteral("Tự động chuyển/cập nhật đơn bàn thao tác thất bại.\nVui lòng chọn lại "
                                         "đơn bàn thao tác!\n---\nSự cố: ") +
                          failure);
    }
}

OrderSelection::SelectionReload OrderSelection::beginSelectionReload() {
    const auto& selected = state().orderSelect;
    // Only the reload counter is raised; raising the selection counter too would make a background
    // refresh overrule a load the waiter asked for.
    return {++m_ordersReloads, m_selectionChanges, selected ? std::optional<qint64>(selected->id) : std::nullopt};
}

void OrderSelection::applyOrdersReload(const SelectionReload& reload, const OrdersResponseData& data) {
    // With reloads 1 and 2 under way, the reply to 1 is dropped whole, tables included, even when
    // it arrives last.
    if (isDisposed() || reload.reload != m_ordersReloads)
        return;
    setTables(data.using_ + data.notUse);
    const auto& selected = state().orderSelect;
    const std::optional<qint64> selectedId = selected ? std::optional<qint64>(selected->id) : std::nullopt;
    // The counter alone is not enough, because loadingChangeOrderSelect raises it before its wait.
    // A reload begun during that wait notes the new number with the old order, say 10; if the load
    // then selects order 11, the numbers match but the ids differ, and 11 stays.
    if (reload.orderId && reload.selection == m_selectionChanges && selectedId == reload.orderId)
        selectOrder(findOrder(data.userUsing, *reload.orderId));
}

QCoro::Task<OrdersResponseData> OrderSelection::reloadOrders() {
    const auto flag = disposalFlag();
    const SelectionReload reload = beginSelectionReload();
    const left_orders::ReadStart kept = left_orders::beforeRead();
    auto fetching = m_orderRepository->getOrders();
    const OrdersResponse reply = co_await std::move(fetching);
    left_orders::afterRead(kept, reply.data.userUsing);
    // A disposed selection skips only its own state: the kept data is settled before this check,
    // and the caller gets the reply either way. A failed request leaves as an exception before any
    // of this.
    if (!flag.isDisposed())
        applyOrdersReload(reload, reply.data);
    co_return reply.data;
}

const Provider<std::shared_ptr<OrderSelection>> orderSelectionProvider{
    QStringLiteral("orderSelectionProvider"), [](Ref& ref) {
        return std::make_shared<OrderSelection>(ref.read(orderRepositoryProvider), ref.read(sessionEventsProvider));
    }};
