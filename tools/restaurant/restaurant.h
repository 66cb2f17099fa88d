#pragma once

#include "json_values.h"
#include "order.h"
#include "restaurant_options.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace restaurant {

// A reply of the back end: its status and body, JSON or the plain text "1".
struct Answer {
    int status = 200;
    Json body;
    bool plainText = false;

    QByteArray bytes() const;
    // A refusal worded as the back end words it: only a "message".
    static Answer refusal(const QString& message, int status);
};

// What a restaurant starts with: its menu, its floor and its clock.
struct Setup {
    Catalogue menu;
    // The floor's tables, each with at least "id" and "name".
    Json tables = Json::array();
    // The present moment as "yyyy-MM-dd HH:mm:ss".
    std::function<QString()> now;
    qint64 restaurantId = 12;
    // New orders are numbered after it.
    qint64 lastOrderId = 100;
};

// The back end's rules of orders: tables, kitchen rounds, dish cancellations and their recalls, bills, guests'
// requests and their decisions, answered in the back end's JSON. What a back end may do either way is an option.
class Restaurant {
public:
    explicit Restaurant(Setup setup, Options options = {});

    const Options& options() const { return options_; }
    void setOptions(const Options& options) { options_ = options; }

    // The floor.
    const Json& tables() const { return tables_; }
    void addTable(const Json& table);
    QString tableNames(const Order& order) const;
    std::optional<qint64> freeTable() const;

    // Orders. An order whose bill was posted is kept only where the options keep it.
    Order* order(qint64 id);
    const Order* order(qint64 id) const;
    QList<Order*> orders();
    QList<const Order*> orders() const;
    // Those listed on the floor: not posted.
    QList<Order*> openOrders();
    // A new order on the tables: numbered, coded and stamped now.
    Order& createOrder(const QList<qint64>& tableIds, qint64 waiterId);
    // An order as given (the sample data, another device); numbered when its id is not above 0.
    Order& addOrder(Order order);

    // The app's requests, answered as the back end answers them.
    // POST /v1/make-dine-in-orders: a new order, a move or transfer, a reservation, a cancellation without tables.
    Answer changeOrder(const Json& body);
    // POST /v1/confirm-orders: a kitchen send, or a cancellation of dishes when it gives a reason.
    Answer confirmOrders(const Json& body);
    // POST /v1/confirm-cancel-line-item.
    Answer recallCancel(const Json& body);
    // GET /v1/orders-for-table and /v1/get-data-bill-order: each is a read of the order.
    Answer checkout(qint64 orderId);
    Answer bill(qint64 orderId);
    // POST /v1/in-bill-tmp: the posted bill closes its order.
    Answer postBill(qint64 orderId);
    // POST /v1/update-status-user-order.
    Answer decideRequest(const Json& body);
    // POST /v1/mock-api-block-coupon: the order lets go of the coupon {"id", "order_id"}.
    Answer releaseCoupon(const Json& body);
    // GET /v2/list-table-using: the status and the data's tables and open orders.
    Json floorReply() const;
    // GET /v1/user-order-line-item.
    Json onlineReply() const;

    // The amount to pay of the order's bill now.
    double billTotal(const Order& order) const;
    // Per dish, the units on the order's bill now; dishes without any left out.
    QMap<qint64, qint64> billedUnits(qint64 orderId) const;

    // Another device, at once, whatever the app's changes held back; false where the order is not open (or the request
    // not found).
    // Items as the app sends them: {"menuItem_id", "quantity", "note"}. Returns the send's round number.
    std::optional<qint64> sendElsewhere(qint64 orderId, const Json& items, const QString& notes);
    bool cancelElsewhere(qint64 orderId, qint64 productId, qint64 units, const QString& reason);
    bool setAdults(qint64 orderId, qint64 adults);
    bool postBillElsewhere(qint64 orderId);
    // The order moved to the tables; without tables it is cancelled.
    bool moveElsewhere(qint64 orderId, const QList<qint64>& tableIds);
    // A guest's request: {"id", "status", "list_item": [{"code_product", "quantity", "note", ...}], ...}.
    bool addGuestRequest(qint64 orderId, const Json& request);
    // Accepting (1) sends the ticked dishes ({code_product}) to the kitchen, every dish when none are given.
    bool decideElsewhere(qint64 orderId, const QString& requestId, int status, const QString& notes = {},
                         const std::optional<Json>& ticked = std::nullopt);

    // The changes answered and held back, and applying them all in the order they came.
    int lateChanges() const { return int(late_.size()); }
    void applyLate();

    // Each dish not yet served moves on where `moves` says so; true when anything changed.
    bool advanceKitchen(const std::function<bool()>& moves);

private:
    struct Held {
        qint64 orderId = -1;
        int reads = 0;
        // It adds a round to the order's history.
        bool addsRound = false;
        std::function<void()> apply;
    };

    Order* openOrder(qint64 id);
    // The replies for an order as it is now, without counting a read.
    Json checkoutReplyOf(const Order& order) const;
    Json billReplyOf(const Order& order) const;
    Line* lineOf(Order& order, qint64 productId);
    // The rules themselves.
    qint64 send(Order& order, const Json& items, const QString& notes);
    qint64 cancelDishes(Order& order, const Json& items, const QString& reason);
    bool recall(qint64 cancelId);
    bool decide(Order& order, const QString& requestId, int status, const QString& notes,
                const std::optional<Json>& ticked);
    void close(qint64 orderId);
    void changeTables(Order& order, const QList<qint64>& tableIds);
    // Runs the change now, or holds it back where the options say so.
    void apply(Change kind, qint64 orderId, bool addsRound, std::function<void()> change);
    // The number the order's next round will take, after the rounds its held changes add.
    qint64 nextRound(const Order& order) const;
    // Whether a send or a cancellation of these items adds a round.
    bool addsRound(const Json& items, bool cancellation) const;
    // Before a read of the order: the held changes due are applied; after it, the others count it.
    void beforeRead(qint64 orderId);
    void afterRead(qint64 orderId);

    Setup setup_;
    Options options_;
    Json tables_;
    std::map<qint64, Order> orders_;
    std::deque<Held> late_;
    qint64 nextOrderId_;
    qint64 nextId_ = 1000;
    qint64 nextCancelId_ = 0;
};

} // namespace restaurant
