#pragma once

#include <functional>

// Keeps a listener registered until it is destroyed or cancelled. Move-only; cancelling is safe when the
// source of the events is already gone.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel);
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    void cancel();

private:
    std::function<void()> m_cancel;
};
