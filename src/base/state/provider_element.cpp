/*
 * Keeps a graph of computed values current without computing more than is asked for. A change
 * marks the elements downstream through m_dependents and queues those with listeners in the
 * container; no value is computed during that walk. ensureFresh() then compares the version
 * recorded for each dependency with its present one and rebuilds when one differs. Dependencies
 * are held by shared_ptr but dependents by raw pointer, so an element has to leave the
 * m_dependents lists of others before it goes, which dispose() does.
 */
#include "base/state/provider_element.h"

#include "base/state/provider_container.h"
#include "base/state/ref.h"

#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

ProviderElementBase::ProviderElementBase(ProviderContainer& container, const ProviderBase& handle)
    : m_container(&container), m_handle(&handle) {}

ProviderElementBase::~ProviderElementBase() = default;

void ProviderElementBase::ensureFresh() {
    // A build that reaches its own element again through watch() arrives here, so a cycle ends in
    // an exception instead of endless recursion.
    if (m_building)
        throw std::logic_error("Circular dependency on " + m_handle->name().toStdString());
    if (!m_stale && m_checkDependencies) {
        m_checkDependencies = false;
        // A copy, because refreshing a dependency runs its provider's body, and a change to
        // m_dependencies meanwhile would invalidate the iterators.
        const auto dependencies = m_dependencies;
        for (const auto& dependency : dependencies) {
            dependency.element->ensureFresh();
            // With version 3 recorded, a dependency recomputed to an equal value stays at 3 and
            // nothing is rebuilt here; at 4 this value is stale.
            if (dependency.element->m_version != dependency.version) {
                m_stale = true;
                break;
            }
        }
    }
    if (m_stale)
        rebuild();
}

void ProviderElementBase::invalidate() {
    if (m_disposed)
        return;
    m_stale = true;
    if (!m_listeners.empty())
        m_container->enqueue(*this);
    // m_version is not raised here: dependents check first, and rebuild only if the recomputation
    // changes it.
    markDependents();
    m_container->flush();
}

ProviderElementBase& ProviderElementBase::watch(const ProviderBase& provider) {
    const auto dependency = m_container->element(provider);
    dependency->ensureFresh();
    // Watching a provider twice keeps the version recorded first, so a change between the two
    // calls still counts as a difference.
    if (!dependsOn(*dependency)) {
        m_dependencies.push_back({dependency, dependency->m_version});
        dependency->addDependent(*this);
    }
    return *dependency;
}

void ProviderElementBase::addDisposer(std::function<void()> callback) {
    m_disposers.push_back(std::move(callback));
}

Subscription ProviderElementBase::addListener(std::function<void()> listener) {
    const quint64 id = m_nextListenerId++;
    // Starting at the current version means a new listener is first called for the next change,
    // not for the present value.
    m_listeners.push_back({id, m_version, std::make_shared<std::function<void()>>(std::move(listener))});
    // The weak pointer lets a subscription outlive the element; cancelling then does nothing.
    return Subscription([element = weak_from_this(), id] {
        if (const auto alive = element.lock())
            alive->removeListener(id);
    });
}

void ProviderElementBase::notifyListeners() {
    // Listeners may unsubscribe, invalidate or read: work on a snapshot and check each entry again.
    const auto self = shared_from_this();
    const quint64 version = m_version;
    const auto snapshot = m_listeners;
    for (const auto& entry : snapshot) {
        // A listener changed the value: markChanged() has queued the element again, so the rest
        // wait for that round.
        if (m_disposed || m_version != version)
            return;
        const auto listener = std::ranges::find(m_listeners, entry.id, &Listener::id);
        if (listener == m_listeners.end() || listener->seenVersion == version)
            continue;
        // Set before the call, so that a nested notifyListeners() does not call the same listener
        // again.
        listener->seenVersion = version;
        (*entry.callback)();
    }
}

void ProviderElementBase::dispose() {
    if (m_disposed)
        return;
    // Set first: an invalidate() from a callback below then returns at once.
    m_disposed = true;
    releaseComputation();
    m_listeners.clear();
    for (const auto& dependency : std::exchange(m_dependencies, {}))
        dependency.element->removeDependent(*this);
}

void ProviderElementBase::markChanged() {
    ++m_version;
    if (!m_listeners.empty())
        m_container->enqueue(*this);
    markDependents();
}

void ProviderElementBase::flushChanges() {
    m_container->flush();
}

void ProviderElementBase::rebuild() {
    releaseComputation();
    // The old dependencies stay registered until the build is over; otherwise one that is watched
    // again would briefly be out of use and be scheduled for a disposal check.
    const auto previous = std::exchange(m_dependencies, {});
    // Both flags are cleared before the build, so a change that arrives during it is not lost.
    m_stale = false;
    m_checkDependencies = false;
    m_ref = std::shared_ptr<Ref>(new Ref(*this));
    {
        m_building = true;
        ++m_container->m_buildDepth;
        // The guard also restores both when build() throws.
        const auto done = qScopeGuard([this] {
            m_building = false;
            --m_container->m_buildDepth;
        });
        build(m_ref);
    }
    for (const auto& dependency : previous)
        if (!dependsOn(*dependency.element))
            dependency.element->removeDependent(*this);
}

void ProviderElementBase::releaseComputation() {
    // Detaching comes first: callbacks can no longer watch through the old Ref, and a body still
    // suspended cannot add dependencies to the new computation. The value goes last, after the
    // callbacks.
    if (m_ref)
        m_ref->detach();
    for (const auto& callback : std::exchange(m_disposers, {}))
        callback();
    releaseValue();
}

void ProviderElementBase::markDependents() {
    // A new round number makes earlier marks obsolete, so no visited flags have to be cleared
    // after the walk.
    markDependents(++m_container->m_markRound);
}

void ProviderElementBase::markDependents(quint64 round) {
    // Each element once per round, however many paths lead to it.
    for (auto* dependent : m_dependents) {
        if (dependent->m_markRound == round)
            continue;
        dependent->m_markRound = round;
        dependent->m_checkDependencies = true;
        if (!dependent->m_listeners.empty())
            m_container->enqueue(*dependent);
        dependent->markDependents(round);
    }
}

bool ProviderElementBase::dependsOn(const ProviderElementBase& element) const {
    return std::ranges::any_of(
        m_dependencies, [&element](const Dependency& dependency) { return dependency.element.get() == &element; });
}

void ProviderElementBase::addDependent(ProviderElementBase& element) {
    if (std::ranges::find(m_dependents, &element) == m_dependents.end())
        m_dependents.push_back(&element);
}

void ProviderElementBase::removeDependent(ProviderElementBase& element) {
    std::erase(m_dependents, &element);
    if (!m_disposed && !inUse())
        m_container->scheduleDisposalCheck(*this);
}

void ProviderElementBase::removeListener(quint64 id) {
    std::erase_if(m_listeners, [id](const Listener& listener) { return listener.id == id; });
    if (!m_disposed && !inUse())
        m_container->scheduleDisposalCheck(*this);
}
