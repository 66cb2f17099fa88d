#include "ui/session/request_order_notice.h"

#include "ui/session/home_notifier.h"
#include "ui/session/request_order_stream.h"

#include "base/config/app_config.h"

std::optional<QString> requestOrderNoticeText(const LocalNotificationModel& event, int typeOrder) {
    if (!event.title || !event.body || typeOrder != appConfig().typeOrderAtRestaurant)
        return std::nullopt;
    return *event.body;
}

Subscription listenRequestOrders(HomeNotifier& home, std::function<void(const LocalNotificationModel&)> onEvent) {
    RequestOrderStream* stream = home.requestOrderStream();
    if (!stream)
        return {};
    const QMetaObject::Connection connection = QObject::connect(stream, &RequestOrderStream::pushed, stream, onEvent);
    return Subscription([connection] { QObject::disconnect(connection); });
}
