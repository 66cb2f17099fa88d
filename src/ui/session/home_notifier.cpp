/*
 * Keeps the selected order, its tables and the current event in step while loads run and the
 * waiter goes on choosing. Two counters settle who wins: m_selectionChanges grows with each choice
 * or clearing, m_ordersReloads with each reload begun. A load notes the counter before it starts
 * and compares it when its reply is there, so a late reply cannot undo a newer choice.
 */
#include "ui/session/home_notifier.h"

#include "base/async/exception_text.h"
#include "base/state/provider_container.h"
#include "core/rules/table_names.h"
#include "core/services/realtime/redis_realtime_notifier.h"

#include <stdexcept>

namespace {

// Gives a copy, so the result stays valid after the reply it came from is gone.
std::optional<OrderModel> findOrder(const QList<OrderModel>& orders, qint64 orderId) {
    for (const OrderModel& order : orders) {
        if (order.id == orderId)
            return order;
    }
    return std::nullopt;
}

// Matches by name key, not by id: a table belongs to the order when its key is among those of the
// order's name. Tables without a name are skipped, and the order of the given list is kept.
QList<TableModel> tablesOfOrder(const QList<TableModel>& tables, const OrderModel& order) {
    const QStringList keys = orderNameKeys(order.name);
    QList<TableModel> found;
    for (const TableModel& table : tables) {
        if (table.name && keys.contains(tableNameKey(*table.name)))
            found << table;
    }
    return found;
}

} // namespace

HomeNotifier::HomeNotifier(ProviderContainer& container, std::shared_ptr<OrderRepository> orderRepository,
                           std::shared_ptr<UserRepository> userRepository,
                           std::shared_ptr<ReservationRepository> reservationRepository,
                           std::shared_ptr<CustomerRepository> customerRepository)
    : m_container(container), m_orderRepository(std::move(orderRepository)),
      m_userRepository(std::move(userRepository)), m_reservationRepository(std::move(reservationRepository)),
      m_customerRepository(std::move(customerRepository)) {}

void HomeNotifier::initialize() {
    // Counts as a choice, so a load still under way cannot bring back an order after the clearing.
    ++m_selectionChanges;
    update([&](HomeState& next) {
        next.orderSelect.reset();
        next.categorySelect.reset();
        next.subCategorySelect.reset();
        next.productsSelecting.clear();
    });
}

void HomeNotifier::updateEvent(std::optional<HomeEvent> event) {
    update([&](HomeState& next) { next.event = event.value_or(HomeEvent::normal); });
}

ProgressCovers::Hold HomeNotifier::coverWith(HomeEvent event) {
    // The event is set before the cover is taken. Setting it back to normal is left to the
    // operation that called.
    updateEvent(event);
    return m_covers->hold(event);
}

void HomeNotifier::getTables(QList<TableModel> tables) {
    update([&](HomeState& next) { next.tables = std::move(tables); });
}

// Only a choice is counted here. applyOrdersReload calls selectOrder directly, so a mere refresh
// does not overtake a running load.
void HomeNotifier::changeOrderSelect(std::optional<OrderModel> order) {
    ++m_selectionChanges;
    selectOrder(std::move(order));
}

void HomeNotifier::selectOrder(std::optional<OrderModel> order) {
    update([&](HomeState& chosen) { chosen.orderSelect = order; });

    update([&](HomeState& withTables) {
        if (order) {
            withTables.tableSelect = tablesOfOrder(withTables.tables, *order);
        } else {
            withTables.tableSelect.clear();
            withTables.productsSelecting.clear();
        }
    });
}

QCoro::Task<> HomeNotifier::loadingChangeOrderSelect(qint64 orderId) {
    // Taken before the first suspension, since the notifier may be disposed while the load runs;
    // after that no member may be touched.
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = coverWith(HomeEvent::loadingChangeOrderCurrent);
    const quint64 choice = ++m_selectionChanges;
    ++m_runningOrderLoads;
    std::optional<OrderModel> found;
    QString failure;
    try {
        auto loading = m_orderRepository->getOrders();
        const OrdersResponse reply = co_await std::move(loading);
        found = findOrder(reply.data.userUsing, orderId);
        if (!found)
            throw std::runtime_error("Không tìm thấy đơn bàn");
    } catch (...) {
        // Both failures end here, a failed load and an order missing from the reply, so an empty
        // `found` means failure below.
        found.reset();
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    --m_runningOrderLoads;

    // Copied after the wait, so changes made to the rest of the state meanwhile are kept.
    auto next = state();
    // With loads 1 and 2 running, load 1 sees choice 1 against counter 2 and, with one load still
    // running, leaves the progress open.
    if (choice != m_selectionChanges) {
        // Overtaken by a newer choice: only the progress of the last running load is closed.
        if (m_runningOrderLoads == 0 && next.event == HomeEvent::loadingChangeOrderCurrent)
            updateEvent();
        co_return;
    }
    next.orderSelect = found;
    if (found) {
        next.event = HomeEvent::normal;
    } else {
        next.event = HomeEvent::errorInfo;
        next.messageError = QStringLiteral("Tự động chuyển/cập nhật đơn bàn thao tác thất bại.\nVui lòng chọn lại "
                                           "đơn bàn thao tác!\n---\nSự cố: ") +
                            failure;
    }
    setState(std::move(next));
}

HomeNotifier::SelectionReload HomeNotifier::beginSelectionReload() {
    const auto& selected = state().orderSelect;
    // Braced values are evaluated from left to right, and the new reload number makes every
    // earlier reload stale at once.
    return {++m_ordersReloads, m_selectionChanges, selected ? std::optional<qint64>(selected->id) : std::nullopt};
}

void HomeNotifier::applyOrdersReload(const SelectionReload& reload, const OrdersResponseData& data) {
    if (isDisposed() || reload.reload != m_ordersReloads)
        return;
    // The tables go in first, because selectOrder looks for the order's tables among those in the
    // state.
    getTables(data.using_ + data.notUse);
    const auto& selected = state().orderSelect;
    const std::optional<qint64> selectedId = selected ? std::optional<qint64>(selected->id) : std::nullopt;
    // The counter alone is not enough. A reload begun during loadingChangeOrderSelect notes the
    // count already raised and the old order's id; when that load then selects another order, the
    // count still matches and only the id tells them apart.
    if (reload.orderId && reload.selection == m_selectionChanges && selectedId == reload.orderId)
        selectOrder(findOrder(data.userUsing, *reload.orderId));
}

const Provider<std::shared_ptr<HomeNotifier>> homeProvider{
    QStringLiteral("homeProvider"), [](Ref& ref) {
        auto home = std::make_shared<HomeNotifier>(
            ref.container(), ref.read(orderRepositoryProvider), ref.read(userRepositoryProvider),
            ref.read(reservationRepositoryProvider), ref.read(customerRepositoryProvider));
        // Connected before the notifier is handed out, so whoever reads the provider gets one that
        // already listens.
        home->listenRedisChannel(ref.read(redisRealtimeProvider).get());
        return home;
    }};
