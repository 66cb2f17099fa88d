#include "base/state/notifier.h"

#include <QtGlobal>

#include <map>
#include <vector>

// Shared by a notifier with its subscriptions and disposal flags, so that both outlive it safely.
struct NotifierControl {
    bool disposed = false;
    quint64 nextListenerId = 0;
    quint64 round = 0;
    std::map<quint64, std::shared_ptr<std::function<void()>>> listeners;
};

DisposalFlag::DisposalFlag(std::shared_ptr<const NotifierControl> control) : m_control(std::move(control)) {}

bool DisposalFlag::mounted() const {
    return m_control && !m_control->disposed;
}

NotifierBase::NotifierBase()
    : m_control(std::make_shared<NotifierControl>()), m_lifetime(std::make_unique<QObject>()) {}

NotifierBase::~NotifierBase() {
    dispose();
}

bool NotifierBase::mounted() const {
    return !m_control->disposed;
}

DisposalFlag NotifierBase::disposalFlag() const {
    return DisposalFlag(m_control);
}

void NotifierBase::dispose() {
    m_control->disposed = true;
    m_control->listeners.clear();
    // Waits on the lifetime end here and find the notifier disposed.
    m_lifetime.reset();
}

Subscription NotifierBase::addListener(std::function<void()> listener) {
    if (m_control->disposed)
        return {};
    const quint64 id = m_control->nextListenerId++;
    m_control->listeners.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
    return Subscription([control = std::weak_ptr<NotifierControl>(m_control), id] {
        if (const auto alive = control.lock())
            alive->listeners.erase(id);
    });
}

void NotifierBase::notifyListeners() {
    // Listeners may unsubscribe, set a state or destroy this notifier: work on a snapshot and the
    // shared control block only.
    const auto control = m_control;
    const quint64 round = ++control->round;
    const std::vector snapshot(control->listeners.begin(), control->listeners.end());
    for (const auto& [id, listener] : snapshot) {
        if (control->disposed || control->round != round)
            return;
        if (control->listeners.contains(id))
            (*listener)();
    }
}
