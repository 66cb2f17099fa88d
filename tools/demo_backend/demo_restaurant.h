#pragma once

#include "demo_http.h"

#include "restaurant/restaurant.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace demo {

using Order = restaurant::Order;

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
    // A product as an order's lines show it.
    std::optional<restaurant::Dish> dish(qint64 id) const;
    qint64 categoryOf(qint64 productId) const;
    // The tables, open orders, waiters and printers; only printers of the given types when some are given.
    Json tablesReply(const QList<qint64>& printerTypes) const;

    // The orders, by the back end's rules (the demo's options unless changed).
    restaurant::Restaurant& orders() { return orders_; }
    Order* order(qint64 id) { return orders_.order(id); }
    QList<Order*> openOrders() { return orders_.openOrders(); }
    QString tableNames(const Order& order) const { return orders_.tableNames(order); }
    std::optional<qint64> freeTable() const { return orders_.freeTable(); }
    Order& createOrder(const QList<qint64>& tableIds, qint64 waiterId) {
        return orders_.createOrder(tableIds, waiterId);
    }
    // Moves some dishes of the kitchen on; true when anything changed.
    bool advanceKitchen();
    double billTotal(const Order& order) const { return orders_.billTotal(order); }
    // What the demo keeps of an order beside its rules: the chat and the e-invoice details.
    Json& chatOf(qint64 orderId) { return chats_[orderId]; }
    Json& invoiceOf(qint64 orderId) { return invoices_[orderId]; }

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

    // A guest of the order asks for a few dishes from the table QR code and writes in the chat.
    Json addGuestRequest(Order& order);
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
    Json waiters_;
    Json printers_;
    Json customers_;
    Json policies_;
    Json coupons_;
    Json gateway_;
    Json reservations_;
    Json guests_;
    restaurant::Restaurant orders_;
    std::map<qint64, Json> chats_;
    std::map<qint64, Json> invoices_;
    qint64 nextId_ = 1000;
};

// "yyyy-MM-dd HH:mm:ss" in local time.
QString nowText();

} // namespace demo
