#pragma once

#include "base/state/provider_element.h"
#include "base/state/ref.h"
#include "base/state/subscription.h"

#include <QObject>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// A provider whose body a container replaces, for tests.
struct ProviderOverride {
    const ProviderBase* handle;
    std::shared_ptr<const ProviderBase> replacement;
};

// ProviderContainer container({override(repositoryProvider, [](Ref&) { return fake; })});
template <typename P>
ProviderOverride override(const P& provider, typename P::Body body) {
    return {&provider, std::make_shared<const P>(provider.name(), std::move(body), provider.lifetime())};
}

// Holds the values of providers: each is computed on its first read and kept by its lifetime. The app has
// one, which its window hands down; tests build their own, so nothing leaks between them. Everything runs on
// the UI thread.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The current value; rethrows the failure of a provider whose body threw. An auto-dispose provider
    // that nobody listens to or watches is disposed when the event loop next runs.
    template <typename P>
    typename P::Value read(const P& provider);

    // Calls `callback` with each new value (not with the current one) until the subscription dies;
    // `onError` gets the failure when a recomputation throws. Keeps an auto-dispose provider alive.
    template <typename P>
    Subscription listen(const P& provider, std::function<void(const typename P::Value&)> callback,
                        std::function<void(std::exception_ptr)> onError = {});

    // Drops the value: it is computed anew at once if something follows it, else at the next read.
    void invalidate(const ProviderBase& provider);

    template <typename P>
    typename P::Value refresh(const P& provider) {
        invalidate(provider);
        return read(provider);
    }

private:
    friend class ProviderElementBase;

    std::shared_ptr<ProviderElementBase> element(const ProviderBase& provider);
    std::shared_ptr<ProviderElementBase> acquire(const ProviderBase& provider);
    void enqueue(ProviderElementBase& element);
    void flush();
    void scheduleDisposalCheck(ProviderElementBase& element);
    void disposeUnused();

    std::unordered_map<const ProviderBase*, std::shared_ptr<const ProviderBase>> m_overrides;
    std::unordered_map<const ProviderBase*, std::shared_ptr<ProviderElementBase>> m_elements;
    std::deque<std::weak_ptr<ProviderElementBase>> m_pending;
    std::deque<std::weak_ptr<ProviderElementBase>> m_disposalCandidates;
    std::unique_ptr<QObject> m_timerContext;
    int m_buildDepth = 0;
    quint64 m_markRound = 0;
    bool m_flushing = false;
    bool m_disposalQueued = false;
    bool m_destroying = false;
};

template <typename P>
typename P::Value ProviderContainer::read(const P& provider) {
    return std::static_pointer_cast<typename P::Element>(acquire(provider))->value();
}

template <typename P>
Subscription ProviderContainer::listen(const P& provider, std::function<void(const typename P::Value&)> callback,
                                       std::function<void(std::exception_ptr)> onError) {
    const auto element = std::static_pointer_cast<typename P::Element>(acquire(provider));
    return element->addListener([target = element.get(), callback = std::move(callback), onError = std::move(onError)] {
        if (const auto failure = target->failure()) {
            if (onError)
                onError(failure);
            return;
        }
        callback(target->value());
    });
}

template <typename P>
typename P::Value Ref::watch(const P& provider) {
    return static_cast<typename P::Element&>(element().watch(provider)).value();
}

template <typename P, typename Select>
auto Ref::watch(const P& provider, Select select) {
    const auto notifier = watch(provider);
    const auto subscription =
        std::make_shared<Subscription>(notifier->listen(select, [watcher = element().weak_from_this()](const auto&) {
            if (const auto alive = watcher.lock())
                alive->invalidate();
        }));
    onDispose([subscription] { subscription->cancel(); });
    return std::invoke(select, notifier->state());
}

template <typename P>
typename P::Value Ref::read(const P& provider) {
    return container().read(provider);
}
