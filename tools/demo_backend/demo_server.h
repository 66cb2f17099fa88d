#pragma once

#include "demo_http.h"
#include "demo_restaurant.h"
#include "dish_pictures.h"
#include "printer_farm.h"
#include "redis_publisher.h"

#include <QHttpServer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace demo {

// The demo restaurant's back end: every REST route of the app on 127.0.0.1, realtime events on the
// given Redis, printers on loopback and pictures of the dishes.
class DemoServer : public QObject {
    Q_OBJECT
public:
    // Listens on the port (0: a free one); a data set that cannot be read throws std::runtime_error.
    DemoServer(const QString& dataFolder, quint16 redisPort, quint16 port = 0, QObject* parent = nullptr);

    quint16 port() const { return port_; }
    QString baseUrl() const;
    DemoRestaurant& restaurant() { return restaurant_; }

    // How long a QR or bank payment takes before its result is published.
    void setPaymentDelay(std::chrono::milliseconds delay) { paymentDelay_ = delay; }
    // The restaurant comes alive: the kitchen moves dishes on at every step, and a guest orders from a
    // table QR code at every guest interval.
    void startActivity(std::chrono::milliseconds kitchenStep, std::chrono::milliseconds guestInterval);
    // A guest of one of the last logged-in waiter's tables orders from the QR code and writes in the chat.
    void guestOrders();

    static QString paymentChannel(qint64 orderId);

private:
    void addAccountRoutes();
    void addMenuRoutes();
    void addOrderRoutes();
    void addCheckoutRoutes();
    void addOnlineRoutes();
    void addReservationRoutes();

    // Publishes {"data": {"type": type, "data": data}} on the channel.
    void publishEvent(const QString& channel, const QString& type, const Json& data);
    void schedulePaymentResult(qint64 orderId, double amount);

    QHttpServer http_;
    Router router_;
    quint16 port_ = 0;
    DemoRestaurant restaurant_;
    RedisPublisher publisher_;
    PrinterFarm printers_;
    DishPictures pictures_;
    QTimer kitchen_;
    QTimer guests_;
    std::chrono::milliseconds paymentDelay_{8000};
};

// The reply to a request about an order that does not exist or is already paid.
Reply noOrder();

} // namespace demo
