#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/order_repository.h"
#include "models/order_model.h"
#include "models/responses/orders_response.h"
#include "models/table_model.h"

#include <QCoro/QCoroTask>

#include <QList>

#include <memory>
#include <optional>

class SessionEvents;

struct OrderSelectionState {
    // The order of a table that the waiter is serving.
    std::optional<OrderModel> orderSelect;
    // The tables of the selected order.
    QList<TableModel> tableSelect;
    // All tables of the last orders load: those in use, then the free ones.
    QList<TableModel> tables;

    bool operator==(const OrderSelectionState&) const = default;
};

// The order the waiter serves, its tables and all tables, and the reloads that keep them fresh.
class OrderSelection : public Notifier<OrderSelectionState> {
public:
    OrderSelection(std::shared_ptr<OrderRepository> orderRepository, std::shared_ptr<SessionEvents> events);

    // Clears the selected order; the tables stay.
    void initialize();
    void setTables(QList<TableModel> tables);
    // The waiter's choice: the order (or none) and, in a second step, its tables among `tables`.
    void changeOrderSelect(std::optional<OrderModel> order);
    // Selects the order with that id from a fresh orders load; on failure clears the selection and shows the
    // error. A choice made while it loads wins over it.
    // Without a cover the load shows nothing while it runs (a refresh of the shown order nobody asked for).
    enum class LoadCover { shown, none };
    QCoro::Task<> loadingChangeOrderSelect(qint64 orderId, LoadCover look = LoadCover::shown);
    std::optional<OrderModel> getOrderSelect() const { return state().orderSelect; }
    // Gives the selected order, when it is still that order, the reservation it now serves.
    void setReservationOf(qint64 orderId, JsonValue reservationCrmId);

    // An orders reload: taken before the load, handed back with its reply.
    struct SelectionReload {
        quint64 reload = 0;
        quint64 selection = 0;
        std::optional<qint64> orderId;
    };
    SelectionReload beginSelectionReload();
    // Takes the reply's tables (in use, then free) and refreshes the order selected when the reload began,
    // or clears it when it is no longer among this waiter's orders. A newer reload has the last word; a
    // choice of order made meanwhile is kept.
    void applyOrdersReload(const SelectionReload& reload, const OrdersResponseData& data);
    // Loads the orders and applies them as a reload; what the device keeps of orders that are no longer open is
    // settled by them (left_orders).
    QCoro::Task<OrdersResponseData> reloadOrders();

private:
    // Sets the order and, as a second state, its tables; clears the tables without one.
    void selectOrder(std::optional<OrderModel> order);

    std::shared_ptr<OrderRepository> m_orderRepository;
    std::shared_ptr<SessionEvents> m_events;
    // Counts the choices of order (and clearings); a load that began before the last one leaves the
    // selection alone.
    quint64 m_selectionChanges = 0;
    // Counts the orders reloads; only the newest writes the state.
    quint64 m_ordersReloads = 0;
    // Runs of loadingChangeOrderSelect under way.
    int m_runningOrderLoads = 0;
};

// The selected order of the whole run.
extern const Provider<std::shared_ptr<OrderSelection>> orderSelectionProvider;
