#pragma once

#include "base/records/json.h"
#include "base/state/subscription.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>

// Follows a Firestore read the way a screen follows a snapshot stream: reads it at once and again at every
// interval, and reports each result that differs from the previous one. A failure of the first read is
// reported and ends the following; a later failed read keeps the last result and is tried again at the next
// interval.
class FirestoreWatch : public QObject {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<Json>()>;

    static Subscription follow(Load load, std::function<void(const Json&)> onSnapshot,
                               std::function<void(std::exception_ptr)> onError, std::chrono::milliseconds interval);

private:
    FirestoreWatch(Load load, std::function<void(const Json&)> onSnapshot,
                   std::function<void(std::exception_ptr)> onError, std::chrono::milliseconds interval);
    QCoro::Task<> reload();
    void stop();

    Load m_load;
    std::function<void(const Json&)> m_onSnapshot;
    std::function<void(std::exception_ptr)> m_onError;
    QTimer m_timer;
    Json m_last;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_stopped = false;
};
