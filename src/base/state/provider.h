/*
 * Computes a provider's value synchronously and keeps either that value or the exception its body
 * threw. Provider is the immutable handle with the body; createElement() makes the ProviderElement
 * that holds the result for one container. The container has the element built before value() is
 * read, and a build reports a change unless it can prove the result equal to the last one.
 */
#pragma once

#include "base/state/notifier.h"
#include "base/state/provider_container.h"

#include <concepts>
#include <functional>
#include <optional>

// Disposes the notifier that a provider holds as its value (a std::shared_ptr<SomeNotifier>).
template <typename T>
void disposeHeldNotifier(const T& value) {
    // Decided at compile time: for a T that is not a smart pointer to a NotifierBase the function
    // is empty.
    if constexpr (requires { requires std::derived_from<typename T::element_type, NotifierBase>; }) {
        if (value)
            value->dispose();
    }
}

template <typename T>
class ProviderElement final : public ProviderElementBase {
public:
    using Body = std::function<T(Ref&)>;

    ProviderElement(ProviderContainer& container, const ProviderBase& handle, std::shared_ptr<const Body> body)
        : ProviderElementBase(container, handle), m_body(std::move(body)) {}

    // The value; rethrows the failure of the body.
    const T& value() const {
        // Relies on a finished build(), which leaves exactly one of m_failure and m_value set.
        if (m_failure)
            std::rethrow_exception(m_failure);
        return *m_value;
    }
    std::exception_ptr failure() const override { return m_failure; }

protected:
    void build(const std::shared_ptr<Ref>& ref) override {
        std::optional<T> next;
        std::exception_ptr failure;
        try {
            next.emplace((*m_body)(*ref));
        } catch (...) {
            failure = std::current_exception();
        }
        bool same = false;
        // Equal only if both runs succeeded. A first build, a failure, a recovery from one, or a T
        // without == counts as a change.
        if constexpr (std::equality_comparable<T>)
            same = !failure && !m_failure && m_value && next == m_value;
        // After a failure next is empty, so the old value is dropped rather than served as stale.
        m_value = std::move(next);
        m_failure = failure;
        if (!same)
            markChanged();
    }

    void releaseValue() override {
        if (m_value)
            disposeHeldNotifier(*m_value);
    }

private:
    std::shared_ptr<const Body> m_body;
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

// A provider computed synchronously:
//     inline const Provider<LoginResponse> userInfoProvider{"userInfoProvider", [](Ref& ref) { ... }};
// A provider of a notifier yields std::shared_ptr<SomeNotifier>; the notifier is disposed with its value.
template <typename T>
class Provider final : public ProviderBase {
public:
    using Value = T;
    using Body = std::function<T(Ref&)>;
    using Element = ProviderElement<T>;

    Provider(QString name, Body body, ProviderLifetime lifetime = ProviderLifetime::longLived)
        : ProviderBase(std::move(name), lifetime), m_body(std::make_shared<const Body>(std::move(body))) {}

    std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& container,
                                                       const ProviderBase& handle) const override {
        // The handle may be another provider that this one overrides; the body is still this
        // one's.
        return std::make_shared<Element>(container, handle, m_body);
    }

private:
    std::shared_ptr<const Body> m_body;
};
