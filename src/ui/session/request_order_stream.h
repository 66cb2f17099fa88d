#pragma once

#include "models/notification_model.h"

#include <QObject>

// The online requests' stream of notices from the realtime channels: each reaches the listeners connected when it
// is pushed; nothing is replayed.
class RequestOrderStream : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void pushed(const LocalNotificationModel& notice);
};
