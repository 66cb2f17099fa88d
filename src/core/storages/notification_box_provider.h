#pragma once

#include "base/state/provider.h"
#include "core/storages/notification_box.h"

#include <memory>

// The notification box that the online requests write notices into: the app's box in the application-support
// folder, which lives for the whole run.
extern const Provider<std::shared_ptr<NotificationBox>> notificationBoxProvider;
