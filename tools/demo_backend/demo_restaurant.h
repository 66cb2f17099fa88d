#pragma once

#include "demo_http.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace demo {

// A line of an order: one dish, all its kitchen sends together.
struct OrderLine {
    qint64 productId = -1;
    QString name;
    QString unitPrice;
    QString unit;
    double tax = 0;
    qint64 printerType = 2;
    qint64 quantity = 0;
    qint64 cancelled = 0;
    qint64 completed = 0;
};

// One dish of one kitchen send; its status moves from ordered (0) to cooking (1) to served (2).
struct SentDish {
    qint64 id = -1;
    qint64 productId = -1;
    QString name;
    QString unit;
    qint64 quantity = 0;
    QString note;
    int status = 0;
};

struct KitchenSend {
    qint64 id = -1;
    QString createdAt;
    qint64 timesOrder = 1;
    QString notes;
    QList<SentDish> dishes;
};

struct Order {
    qint64 id = -1;
    QList<qint64> tableIds;
    qint64 waiterId = -1;
    QString code;
    QString createdAt;
    QList<OrderLine> lines;
    QList<KitchenSend> sends;
    Json itemCancels = Json::array();
    Json customer;
    Json coupons = Json::array();
    Json vouchers = Json::array();
    qint64 adults = 2;
    Json requests = Json::array();
    Json chat = Json::array();
    Json invoice;
    double paid = 0;
};

// The restaurant "Phở Hà Nội" of the test fixtures, grown by the demo additions of the same folder,
// with its open orders kept in memory.
class DemoRestaurant {
public:
    static constexpr qint64 kRestaurantId = 12;

    // Reads the data set; a missing or malformed file throws std::runtime_error.
    explicit DemoRestaurant(const QString& dataFolder);

    // Where the app reaches this server, its Redis and its printers.
    void setAddresses(const QString& baseUrl, quint16 redisPort, const QList<quint16>& printerPorts);
    QString baseUrl() const { return baseUrl_; }

    // The login reply of the account with that user name or e-mail; none for a wrong password.
    std::optional<Json> login(const QString& account, const QString& password);
    bool checkWaiterCode(const QString& code) const { return code == waiterCode_; }
    qint64 lastWaiterId() const { return lastWaiterId_; }

    Json categoriesReply() const;
    Json productsReply() const;
    const Json& products() const { return products_; }
    std::optional<Json> product(qint64 id) const;
    qint64 categoryOf(qint64 productId) const;
    // The tables, open orders, waiters and printers; only printers of the given types when some are given.
    Json tablesReply(const QList<qint64>& printerTypes) const;

    // Orders.
    Order* order(qint64 id);
    QList<Order*> openOrders();
    QString tableNames(const Order& order) const;
    std::optional<qint64> freeTable() const;
    Order& createOrder(const QList<qint64>& tableIds, qint64 waiterId);
    // Adds the dishes ({menuItem_id, quantity, unit_price, note}) as one kitchen send; its times-order.
    qint64 sendToKitchen(Order& order, const Json& items, const QString& notes);
    void cancelDishes(Order& order, const Json& items, const QString& reason);
    bool recallCancel(qint64 cancelId);
    // Moves some dishes of the kitchen on; true when anything changed.
    bool advanceKitchen();
    Json checkoutReply(const Order& order) const;
    Json billReply(const Order& order) const;
    double billTotal(const Order& order) const;
    void closeOrder(qint64 orderId, double amount);
    // The order leaves the floor unpaid; its tables are free again.
    void cancelOrder(qint64 orderId);

    // Customers, coupons and policies.
    // The stored customer of that phone (its keys as stored), or an empty array.
    Json findCustomer(const QString& phone) const;
    // A stored customer as the app's customer record spells it (camelCase keys); anything else unchanged.
    static Json customerRecord(const Json& customer);
    Json policiesFor(const Json& customer) const;
    qint64 createCustomer(const Json& request);
    std::optional<Json> coupon(const QString& code) const;
    Json applyPolicies(Order& order, const Json& request);
    // The payment methods; the online gateway under the demo gateway's own name.
    Json paymentMethodsReply() const;

    // Guests' requests from the table QR code.
    Json onlineOrdersReply();
    Json addGuestRequest(Order& order);
    // Accepting (status 1) sends the ticked dishes ({code_product}) to the kitchen, every dish when none are given.
    bool decideRequest(Order& order, const QString& requestId, int status, const QString& notes,
                       const std::optional<Json>& ticked);
    Json guestInfo(const Order& order) const;

    Json reservationsReply() const;
    std::optional<Json> reservation(qint64 id) const;
    bool updateReservation(qint64 id, const Json& changes);

    // Fixed replies read from the data set.
    Json fixture(const QString& name) const;

private:
    QString folder_;
    QString baseUrl_;
    quint16 redisPort_ = 6379;
    Json loginTemplate_;
    Json accounts_;
    QString password_;
    QString waiterCode_;
    qint64 lastWaiterId_ = -1;
    Json categories_;
    Json tags_;
    Json products_;
    Json tables_;
    Json waiters_;
    Json printers_;
    Json customers_;
    Json policies_;
    Json coupons_;
    Json gateway_;
    Json reservations_;
    Json guests_;
    std::map<qint64, Order> orders_;
    qint64 nextOrderId_ = 100;
    qint64 nextId_ = 1000;
};

// "yyyy-MM-dd HH:mm:ss" in local time.
QString nowText();

} // namespace demo
