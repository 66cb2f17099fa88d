#pragma once

#include "base/async/generation.h"
#include "base/async/start_detached.h"
#include "base/state/async_value.h"
#include "base/state/provider_container.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>

template <typename T>
class FutureProviderElement final : public ProviderElementBase {
public:
    using Body = std::function<QCoro::Task<T>(Ref&)>;

    FutureProviderElement(ProviderContainer& container, const ProviderBase& handle, std::shared_ptr<const Body> body)
        : ProviderElementBase(container, handle), m_body(std::move(body)) {}

    const AsyncValue<T>& value() const { return m_value; }

protected:
    void build(const std::shared_ptr<Ref>& ref) override {
        const Generation::Token token = m_generation.next();
        setValue(m_value.refreshing());
        try {
            startDetached(settle(std::static_pointer_cast<FutureProviderElement>(shared_from_this()), token,
                                 (*m_body)(*ref), m_body, ref));
        } catch (...) {
            setValue(AsyncValue<T>::error(std::current_exception()));
        }
    }

private:
    // Stores the result unless the element was disposed or computed anew meanwhile. Holds the body and the
    // Ref so that both outlive the computation.
    static QCoro::Task<> settle(std::weak_ptr<FutureProviderElement> self, Generation::Token token,
                                QCoro::Task<T> computation, [[maybe_unused]] std::shared_ptr<const Body> body,
                                [[maybe_unused]] std::shared_ptr<Ref> ref) {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await computation);
        } catch (...) {
            result = AsyncValue<T>::error(std::current_exception());
        }
        const auto element = self.lock();
        if (!element || element->isDisposed() || !element->m_generation.isCurrent(token))
            co_return;
        element->setValue(std::move(result));
        element->flushChanges();
    }

    void setValue(AsyncValue<T> next) {
        if constexpr (std::equality_comparable<AsyncValue<T>>) {
            if (next == m_value)
                return;
        }
        m_value = std::move(next);
        markChanged();
    }

    std::shared_ptr<const Body> m_body;
    AsyncValue<T> m_value;
    Generation m_generation;
};

// A provider whose body is a coroutine; its value is an AsyncValue<T>: loading, then data or error. After
// an invalidation it is loading again but keeps the previous data (isRefreshing()); the result of a
// computation that was overtaken by a newer one is dropped.
template <typename T>
class FutureProvider final : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Body = std::function<QCoro::Task<T>(Ref&)>;
    using Element = FutureProviderElement<T>;

    FutureProvider(QString name, Body body, ProviderLifetime lifetime = ProviderLifetime::longLived)
        : ProviderBase(std::move(name), lifetime), m_body(std::make_shared<const Body>(std::move(body))) {}

    std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& container,
                                                       const ProviderBase& handle) const override {
        return std::make_shared<Element>(container, handle, m_body);
    }

private:
    std::shared_ptr<const Body> m_body;
};
