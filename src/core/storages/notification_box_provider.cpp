#include "core/storages/notification_box_provider.h"

const Provider<std::shared_ptr<NotificationBox>> notificationBoxProvider{
    QStringLiteral("notificationBoxProvider"), [](Ref&) {
        // The box outlives every container; the pointer does not own it.
        return std::shared_ptr<NotificationBox>(std::shared_ptr<NotificationBox>(), &NotificationBox::instance());
    }};
