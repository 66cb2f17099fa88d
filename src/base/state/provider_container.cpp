/*
 * Creates, refreshes, notifies and disposes the elements behind the provider handles. A read or
 * listen goes through acquire(), which finds or creates the element, brings it up to date and then
 * flushes pending changes. Two queues of weak pointers carry the deferred work: flush() drains
 * changed elements, and disposeUnused() drains auto-dispose candidates from a zero-delay timer.
 */
#include "base/state/provider_container.h"

#include <QScopeGuard>
#include <QTimer>

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides)
    : m_timerContext(std::make_unique<QObject>()) {
    // If a handle is listed twice, the later replacement wins.
    for (auto& providerOverride : overrides)
        m_overrides[providerOverride.handle] = std::move(providerOverride.replacement);
}

ProviderContainer::~ProviderContainer() {
    // Set first, so that disposals below schedule no further checks on the timer context that is
    // about to go.
    m_destroying = true;
    m_timerContext.reset();
    // The map is emptied before anything is disposed; the local copy keeps the elements alive
    // through the loop.
    const auto elements = std::exchange(m_elements, {});
    for (const auto& [handle, element] : elements)
        element->dispose();
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    const auto found = m_elements.find(&provider);
    if (found == m_elements.end())
        return;
    // A copy of the pointer, so the element survives the call even if its map entry is removed
    // meanwhile.
    const auto element = found->second;
    element->invalidate();
}

std::shared_ptr<ProviderElementBase> ProviderContainer::element(const ProviderBase& provider) {
    if (const auto found = m_elements.find(&provider); found != m_elements.end())
        return found->second;
    const auto replacement = m_overrides.find(&provider);
    const ProviderBase& source = replacement != m_overrides.end() ? *replacement->second : provider;
    auto created = source.createElement(*this, provider);
    // Keyed by the original handle, not the replacement, so later lookups find the overridden
    // element.
    m_elements.emplace(&provider, created);
    return created;
}

std::shared_ptr<ProviderElementBase> ProviderContainer::acquire(const ProviderBase& provider) {
    auto found = element(provider);
    found->ensureFresh();
    // A plain read leaves no listener behind, so an auto-dispose element has to be queued here or
    // it would stay.
    if (!found->inUse())
        scheduleDisposalCheck(*found);
    flush();
    return found;
}

void ProviderContainer::enqueue(ProviderElementBase& element) {
    m_pending.push_back(element.weak_from_this());
}

void ProviderContainer::flush() {
    // Runs once, from the outermost call: nested changes (from listeners or bodies) join the queue.
    if (m_flushing || m_buildDepth > 0)
        return;
    m_flushing = true;
    // Resets the flag even if a listener throws; what is still queued then waits for the next
    // flush.
    const auto done = qScopeGuard([this] { m_flushing = false; });
    while (!m_pending.empty()) {
        const auto next = m_pending.front().lock();
        m_pending.pop_front();
        if (!next || next->isDisposed())
            continue;
        // Brought up to date before its listeners run, so they see the new value.
        next->ensureFresh();
        next->notifyListeners();
    }
}

void ProviderContainer::scheduleDisposalCheck(ProviderElementBase& element) {
    if (m_destroying || element.handle().lifetime() != ProviderLifetime::autoDispose)
        return;
    m_disposalCandidates.push_back(element.weak_from_this());
    if (std::exchange(m_disposalQueued, true))
        return;
    // Deferred, so a screen that replaces another one can take over its providers, and nothing is
    // disposed in the middle of a notification.
    QTimer::singleShot(0, m_timerContext.get(), [this] { disposeUnused(); });
}

void ProviderContainer::disposeUnused() {
    // The flag stays set during the loop: a candidate added by a dispose() joins this same pass
    // without a second timer.
    const auto done = qScopeGuard([this] { m_disposalQueued = false; });
    while (!m_disposalCandidates.empty()) {
        const auto candidate = m_disposalCandidates.front().lock();
        m_disposalCandidates.pop_front();
        if (!candidate || candidate->isDisposed() || candidate->inUse())
            continue;
        // Removed from the map before disposal, and only if the entry is still this very element
        // and not a successor under the same handle.
        if (const auto found = m_elements.find(&candidate->handle());
            found != m_elements.end() && found->second == candidate)
            m_elements.erase(found);
        candidate->dispose();
    }
}
