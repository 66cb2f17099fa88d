/*
 * Picks the text of a notice from a request-order event and ties a listener to the stream that
 * sends such events, with a Subscription that cuts the connection.
 */
#include "ui/session/request_order_notice.h"

#include "ui/session/online_requests.h"
#include "ui/session/request_order_stream.h"

#include "base/config/app_config.h"

std::optional<QString> requestOrderNoticeText(const LocalNotificationModel& event, int typeOrder) {
    if (!event.title || !event.body || typeOrder != appConfig().typeOrderAtRestaurant)
        return std::nullopt;
    return *event.body;
}

Subscription listenRequestOrders(OnlineRequests& requests, std::function<void(const LocalNotificationModel&)> onEvent) {
    RequestOrderStream* stream = requests.requestOrderStream();
    if (!stream)
        return {};
    // The stream is also the context object, so Qt drops the connection when the stream is
    // destroyed; disconnecting the captured handle after that is harmless.
    const QMetaObject::Connection connection = QObject::connect(stream, &RequestOrderStream::pushed, stream, onEvent);
    return Subscription([connection] { QObject::disconnect(connection); });
}
