/*
 * Yields an event's body as notice text if title and body are present and the order type is
 * at-restaurant; the listener function never calls its callback.
 */
#include "features/pages/home/request_order_notice.h"

#include "configs/app_config.h"

std::optional<QString> requestOrderNoticeText(const LocalNotificationModel& event, int typeOrder) {
    if (!event.title || !event.body || typeOrder != appConfig().typeOrderAtRestaurant)
        return std::nullopt;
    return *event.body;
}

Subscription listenRequestOrders(HomeNotifier&, std::function<void(const LocalNotificationModel&)>) {
    return {};
}
