#pragma once

#include "base/state/subscription.h"
#include "models/notification_model.h"

#include <QString>

#include <functional>
#include <optional>

class OnlineRequests;

// The desktop notice of an event of the request-order stream: its body text, shown as both title and text,
// for an event with a title and a body while the device sells at the restaurant (order type 2); none else.
std::optional<QString> requestOrderNoticeText(const LocalNotificationModel& event, int typeOrder);

// Follows the request-order stream of the online requests until the subscription ends; nothing after its dispose.
Subscription listenRequestOrders(OnlineRequests& requests, std::function<void(const LocalNotificationModel&)> onEvent);
