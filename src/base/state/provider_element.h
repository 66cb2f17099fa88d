#pragma once

#include "base/state/provider_base.h"
#include "base/state/subscription.h"

#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class Ref;

// The value of one provider in one container, and its place in the graph: the elements it watches, the
// elements that watch it and the listeners of views. A value is computed on demand; a change marks the
// watchers, and the container recomputes and notifies those that are listened to.
class ProviderElementBase : public std::enable_shared_from_this<ProviderElementBase> {
public:
    ProviderElementBase(ProviderContainer& container, const ProviderBase& handle);
    virtual ~ProviderElementBase();
    ProviderElementBase(const ProviderElementBase&) = delete;
    ProviderElementBase& operator=(const ProviderElementBase&) = delete;

    const ProviderBase& handle() const { return *m_handle; }
    ProviderContainer& container() const { return *m_container; }
    bool isDisposed() const { return m_disposed; }
    // Listened to by a view or watched by another provider.
    bool inUse() const { return !m_listeners.empty() || !m_dependents.empty(); }
    // The failure of the last computation, if it failed.
    virtual std::exception_ptr failure() const { return nullptr; }

    // Computes the value when there is none or when something it watches has changed.
    void ensureFresh();
    // Drops the value: recomputed now when something follows it, else at the next read.
    void invalidate();
    // The element of `provider`, fresh, recorded as watched by the current computation.
    ProviderElementBase& watch(const ProviderBase& provider);
    void addDisposer(std::function<void()> callback);
    Subscription addListener(std::function<void()> listener);
    // Calls the listeners that have not seen the current value yet.
    void notifyListeners();
    // Runs the onDispose callbacks and lets go of the value and of what it watches. Final.
    void dispose();

protected:
    // Runs the provider's body with `ref`, stores the result and calls markChanged() if it differs.
    virtual void build(const std::shared_ptr<Ref>& ref) = 0;
    // Disposes a notifier held as the value.
    virtual void releaseValue() {}
    void markChanged();
    // Recomputes and notifies what a change made outside any read (a finished computation) affects.
    void flushChanges();

private:
    struct Dependency {
        std::shared_ptr<ProviderElementBase> element;
        quint64 version;
    };
    struct Listener {
        quint64 id;
        quint64 seenVersion;
        std::shared_ptr<std::function<void()>> callback;
    };

    void rebuild();
    void releaseComputation();
    void markDependents();
    void markDependents(quint64 round);
    bool dependsOn(const ProviderElementBase& element) const;
    void addDependent(ProviderElementBase& element);
    void removeDependent(ProviderElementBase& element);
    void removeListener(quint64 id);

    ProviderContainer* m_container;
    const ProviderBase* m_handle;
    std::shared_ptr<Ref> m_ref;
    std::vector<Dependency> m_dependencies;
    std::vector<ProviderElementBase*> m_dependents;
    std::vector<Listener> m_listeners;
    std::vector<std::function<void()>> m_disposers;
    quint64 m_version = 0;
    quint64 m_nextListenerId = 0;
    quint64 m_markRound = 0;
    bool m_stale = true;
    bool m_checkDependencies = false;
    bool m_building = false;
    bool m_disposed = false;
};
