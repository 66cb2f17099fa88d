#include "demo_server.h"

#include <QHostAddress>

#include <stdexcept>

namespace demo {

DemoServer::DemoServer(const QString& dataFolder, quint16 redisPort, quint16 port, QObject* parent)
    : QObject(parent), router_(http_), restaurant_(dataFolder), publisher_(redisPort), printers_(3) {
    port_ = http_.listen(QHostAddress::LocalHost, port);
    if (port_ == 0)
        throw std::runtime_error("the demo back end cannot listen on 127.0.0.1");
    restaurant_.setAddresses(baseUrl(), redisPort, printers_.ports());
    addAccountRoutes();
    addMenuRoutes();
    addOrderRoutes();
    addCheckoutRoutes();
    addOnlineRoutes();
    addReservationRoutes();
    connect(&kitchen_, &QTimer::timeout, this, [this] { restaurant_.advanceKitchen(); });
    connect(&guests_, &QTimer::timeout, this, &DemoServer::guestOrders);
}

QString DemoServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString DemoServer::paymentChannel(qint64 orderId) {
    return QStringLiteral("payment_result_%1_%2").arg(DemoRestaurant::kRestaurantId).arg(orderId);
}

void DemoServer::startActivity(std::chrono::milliseconds kitchenStep, std::chrono::milliseconds guestInterval) {
    kitchen_.start(kitchenStep);
    guests_.start(guestInterval);
}

void DemoServer::guestOrders() {
    Order* chosen = nullptr;
    for (Order* open : restaurant_.openOrders()) {
        if (!chosen || open->waiterId == restaurant_.lastWaiterId())
            chosen = open;
    }
    if (!chosen) {
        const auto table = restaurant_.freeTable();
        if (!table)
            return;
        chosen = &restaurant_.createOrder({*table}, restaurant_.lastWaiterId());
        publishEvent(QStringLiteral("order-change-status"), QStringLiteral("status"),
                     {{"restaurant_id", DemoRestaurant::kRestaurantId}, {"order_id", chosen->id}, {"status", 1}});
    }
    restaurant_.addGuestRequest(*chosen);
    publishEvent(QStringLiteral("user-create-order"), QStringLiteral("created"),
                 {{"restaurant_id", DemoRestaurant::kRestaurantId},
                  {"waiter_id", chosen->waiterId},
                  {"order_id", chosen->id},
                  {"table_name", json(restaurant_.tableNames(*chosen))}});
}

void DemoServer::publishEvent(const QString& channel, const QString& type, const Json& data) {
    const Json payload = {{"data", {{"type", json(type)}, {"data", data}}}};
    publisher_.publish(channel, QByteArray::fromStdString(payload.dump()));
}

void DemoServer::schedulePaymentResult(qint64 orderId, double amount) {
    QTimer::singleShot(paymentDelay_, this, [this, orderId, amount] {
        const Json payload = {{"data", {{"data", {{"payment_status", 1}, {"amount", amount}}}}}};
        publisher_.publish(paymentChannel(orderId), QByteArray::fromStdString(payload.dump()));
    });
}

} // namespace demo
