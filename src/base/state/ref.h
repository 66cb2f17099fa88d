#pragma once

#include <functional>

class ProviderContainer;
class ProviderElementBase;

// What a provider's body uses to reach other providers. A Ref belongs to one computation: once the value
// is computed anew or disposed, watch() and read() throw std::logic_error and onDispose() runs its
// callback at once. An asynchronous body may keep using it after a co_await.
class Ref {
public:
    // Value of `provider`; this provider is computed anew when that value changes.
    template <typename P>
    typename P::Value watch(const P& provider);
    // `select` applied to the state of the notifier `provider` holds; this provider is computed anew when
    // the selected value changes (compared with ==) or when the notifier is replaced.
    template <typename P, typename Select>
    auto watch(const P& provider, Select select);
    // Value of `provider`, without watching it.
    template <typename P>
    typename P::Value read(const P& provider);
    // Runs `callback` when this value is discarded: before it is computed anew, or when it is disposed.
    void onDispose(std::function<void()> callback);
    ProviderContainer& container() const;

private:
    friend class ProviderElementBase;

    explicit Ref(ProviderElementBase& element) : m_element(&element) {}
    ProviderElementBase& element() const;
    void detach() { m_element = nullptr; }

    ProviderElementBase* m_element;
};
