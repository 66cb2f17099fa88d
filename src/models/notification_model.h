#pragma once

#include "base/records/record.h"

// A stored notice of the notification box: a payment request or a staff call.
struct NotificationModel {
    QString title;
    QString body;
    // When the notice arrived.
    std::optional<DateTime> datetime;
    bool read = false;
    qint64 orderId = -1;
    // True for a payment request, false for a staff call.
    bool requestPayment = false;

    static constexpr const char* kName = "NotificationModel";
    static constexpr auto fields() {
        return std::tuple{field("title", &NotificationModel::title).required(),
                          field("body", &NotificationModel::body).required(),
                          field("datetime", &NotificationModel::datetime),
                          field("read", &NotificationModel::read),
                          field("orderId", &NotificationModel::orderId).required(),
                          field("requestPayment", &NotificationModel::requestPayment).required()};
    }
    bool operator==(const NotificationModel&) const = default;
};
ZANTHOR_RECORD_HASH(NotificationModel)

// Payment state of an order.
enum class OrderStatus { processing, paying, complete };

// A change of an order's payment state from the realtime feed.
struct ChangeOrderModel {
    qint64 orderId = 0;
    qint64 status = 0;

    // 16 paying, 20 complete, anything else processing.
    OrderStatus orderStatus() const;
};

// An event of the request-order stream.
struct LocalNotificationModel {
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<ChangeOrderModel> changeOrder;
    // A created or updated online request: the online-orders page reloads its requests.
    bool isRequestOrder = false;
};
