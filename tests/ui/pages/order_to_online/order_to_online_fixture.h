/*
 * Builds online-order JSON for the fake back end and runs the online-orders notifier on top of the
 * home fixture. The builders nest: dishes go into a request, requests into an order, and orders
 * into a reply under "data". The fixture's init() has to run before its helpers are used, because
 * they read the box, the clock and the notifier created there. The same box object is shared
 * between the container and the test, so a notice added by a test is one the notifier can find.
 */
#pragma once

#include "support/manual_clock.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "ui/session/home_fixture.h"

#include "base/records/json.h"
#include "core/storages/notification_box_provider.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include <QTemporaryDir>

#include <memory>

namespace zanthor::test {

inline const QString kDecisionPath = QStringLiteral("/v1/update-status-user-order");
// The waiter of the sample login.
inline constexpr qint64 kWaiter = 31;

// The name follows from the code: dish(1, "A") is called "Món A". The quantity is fixed at 2.
inline Json dish(qint64 id, const QString& code, const QString& noteRestaurant = {}) {
    return {{"id", id},
            {"code_product", code.toStdString()},
            {"quantity", 2},
            {"note", ""},
            {"image", ""},
            {"name", ("Món " + code).toStdString()},
            {"note_restaurant", noteRestaurant.toStdString()}};
}

inline Json request(const QString& id, qint64 status, Json dishes, const QString& time = {}) {
    Json json = {{"id", id.toStdString()}, {"status", status}, {"list_item", std::move(dishes)},
                 {"sender", "Khách"},      {"notes", ""},      {"order_times", 1}};
    // Without a time the key is left out, not sent as an empty text.
    if (!time.isEmpty())
        json["time_order"] = time.toStdString();
    return json;
}

// An online order of table "<id>" with one QR link.
inline Json onlineOrder(qint64 orderId, qint64 userId, Json requests) {
    const std::string id = std::to_string(orderId);
    return {{"order_id", orderId},         {"qr_order_o2o", Json::array({"https://order.example/qr/" + id})},
            {"restaurant_id", 12},         {"table_name", id},
            {"order_code", "HK-00" + id},  {"user_id", userId},
            {"items", std::move(requests)}};
}

// `count` waiting requests of one dish each.
inline Json waiting(int count) {
    Json list = Json::array();
    // Ids and codes follow the index: waiting(2) gives w0 with dish 1 of code 100, and w1 with
    // dish 2 of code 101. Orders filled by separate calls therefore share request ids.
    for (int i = 0; i < count; ++i)
        list.push_back(request(QStringLiteral("w%1").arg(i), 0, Json::array({dish(i + 1, QString::number(100 + i))})));
    return list;
}

inline QByteArray onlineReply(const Json& orders) {
    return QByteArray::fromStdString(Json{{"data", orders}}.dump());
}

// The online-orders notifier of a fresh container over the sample restaurant, with a notification box of its
// own and a clock that stands at 18:30 on 14 December 2026 until the test moves it.
class OrderToOnlineFixture : public HomeFixture {
public:
    void init() {
        m_box = std::make_shared<NotificationBox>(m_boxFolder.path());
        clock = std::make_shared<ManualClock>(DateTime::local(2026, 12, 14, 18, 30));
        HomeFixture::init({override(notificationBoxProvider, [this](Ref&) { return m_box; }), clockAt(clock)});
        // An empty listener, held until cleanup(), so that the provider has a subscriber before
        // the first read and for the whole test.
        m_hold = container->listen(orderToOnlinePageNotifier, [](const auto&) {});
        notifier = container->read(orderToOnlinePageNotifier);
    }
    void cleanup() {
        // The references held here go first, then the base fixture, and only then is the box
        // closed. The folder outlives a single test, so the box file is removed to keep notices
        // from reaching the next one.
        notifier.reset();
        m_hold.cancel();
        HomeFixture::cleanup();
        m_box->close();
        QFile::remove(m_box->path());
        m_box.reset();
    }

    void serveOnline(const Json& orders) { backend().routeJson("GET", kOnlinePath, onlineReply(orders)); }
    // The sample chat of two messages for the order.
    void serveChat(qint64 orderId) {
        backend().routeJson(
            "GET",
            QStringLiteral("%1/12/%2/%3").arg(QLatin1String(kSampleChatPath)).arg(orderId).arg(loginContext.deviceId),
            "restaurant/chat_messages.json");
    }
    NotificationBox& box() { return *m_box; }
    QList<qint64> orderIds() const {
        QList<qint64> ids;
        for (const OrderModel& order : notifier->state().orders.keys())
            ids << order.id;
        return ids;
    }
    qint64 selectedId() const {
        const auto& order = notifier->state().selectedOrder;
        // -1 means that no order is selected.
        return order ? order->id : -1;
    }

    std::shared_ptr<OrderToOnlinePageNotifier> notifier;
    std::shared_ptr<ManualClock> clock;

private:
    QTemporaryDir m_boxFolder;
    std::shared_ptr<NotificationBox> m_box;
    Subscription m_hold;
};

} // namespace zanthor::test
