#pragma once

#include "base/state/subscription.h"

#include <QObject>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

struct NotifierControl;

// Whether a notifier is still in use. Unlike the notifier, it stays readable after the notifier is
// destroyed, so a coroutine takes it before its first co_await and checks it after each one.
class DisposalFlag {
public:
    explicit DisposalFlag(std::shared_ptr<const NotifierControl> control);

    bool mounted() const;
    bool isDisposed() const { return !mounted(); }

private:
    std::shared_ptr<const NotifierControl> m_control;
};

// The untyped part of Notifier: listeners, notification and disposal.
class NotifierBase {
public:
    NotifierBase();
    virtual ~NotifierBase();
    NotifierBase(const NotifierBase&) = delete;
    NotifierBase& operator=(const NotifierBase&) = delete;

    bool mounted() const;
    bool isDisposed() const { return !mounted(); }
    DisposalFlag disposalFlag() const;
    // Lives until dispose(): the owner of the notifier's timers and waits (Clock::sleepFor(duration,
    // lifetime())), which thus end with it. Null once disposed.
    QObject* lifetime() const { return m_lifetime.get(); }

    // Drops every listener; later listen() calls do nothing. The state stays readable. A notifier that
    // holds resources (connections, timers) overrides it to release them and calls the base.
    virtual void dispose();

protected:
    Subscription addListener(std::function<void()> listener);
    // Calls the listeners in the order they subscribed. A listener that sets a newer state ends this round:
    // the newer round has told everyone the latest state.
    void notifyListeners();

private:
    std::shared_ptr<NotifierControl> m_control;
    std::unique_ptr<QObject> m_lifetime;
};

// Owns an immutable State; setState() replaces it and tells the listeners.
//
// A coroutine of a notifier that may be disposed while it waits (its screen closed):
//     const auto flag = disposalFlag();
//     auto reply = co_await ...;
//     if (flag.isDisposed())
//         co_return;  // `this` may be gone: touch nothing
template <typename State>
class Notifier : public NotifierBase {
public:
    explicit Notifier(State initial = State{}) : m_state(std::move(initial)) {}

    const State& state() const { return m_state; }

    void setState(State next) {
        m_state = std::move(next);
        notifyListeners();
    }

    // Changes a copy of the state and sets it: update([&](State& s) { s.count = count; });
    template <typename Change>
    void update(Change&& change) {
        State next = m_state;
        change(next);
        setState(std::move(next));
    }

    // Called at every setState().
    Subscription listen(std::function<void(const State&)> callback) {
        return addListener([this, callback = std::move(callback)] { callback(m_state); });
    }

    // Called when the selected value changes (compared with ==); `select` is a function of the state or
    // a pointer to one of its members.
    template <typename Select, typename Callback>
    requires std::equality_comparable<std::decay_t<std::invoke_result_t<Select&, const State&>>>
        Subscription listen(Select select, Callback callback) {
        using Selected = std::decay_t<std::invoke_result_t<Select&, const State&>>;
        Selected current = std::invoke(select, m_state);
        return addListener(
            [this, select = std::move(select), callback = std::move(callback), last = std::move(current)]() mutable {
                Selected next = std::invoke(select, m_state);
                if (next == last)
                    return;
                last = next;
                callback(next);
            });
    }

private:
    State m_state;
};
