/*
 * Runs a cancel callback at most once, handing it over on a move.
 */
#include "base/state/subscription.h"

#include <utility>

Subscription::Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}

// A moved-from std::function is unspecified; the exchange guarantees it is empty.
Subscription::Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

Subscription::~Subscription() {
    cancel();
}

void Subscription::cancel() {
    // Emptied before the call, so a nested cancel() finds nothing.
    if (const auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}
