#pragma once

#include "base/async/clock.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/user_repository.h"
#include "models/waiter_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class OrderSelection;
class SessionEvents;

// The waiter's session: log-out, a switch of account, the waiter code and the daily menu reload. Each operation
// reports through the session events; none lets a failure escape.
class WaiterSession : public NotifierBase {
public:
    // What the session asks of the rest of the run.
    struct Hooks {
        // The stored login was forgotten: the login check starts again.
        std::function<void()> loginForgotten;
        // Another waiter is logged in: the user info is read again.
        std::function<void()> userChanged;
        // Starts a reload of the menu.
        std::function<void()> reloadMenu;
    };

    WaiterSession(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<SessionEvents> events,
                  std::shared_ptr<OrderSelection> selection, std::shared_ptr<Clock> clock, Hooks hooks);

    // Forgets the token and the local selections and clears the selected order; ends with logoutSuccess.
    QCoro::Task<> logout();
    // Logs the chosen waiter in with the password the waiter typed; ends with switchAccountSuccess or
    // errorInfo.
    QCoro::Task<> switchAccount(WaiterModel waiter, QString password);
    // None when the back end accepts the waiter code, else the reason.
    QCoro::Task<std::optional<QString>> checkCode(QString code);
    // Reloads the menu once a day, from 9:05 on.
    void checkReloadMenu();

private:
    std::shared_ptr<UserRepository> m_userRepository;
    std::shared_ptr<SessionEvents> m_events;
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<Clock> m_clock;
    Hooks m_hooks;
};

extern const Provider<std::shared_ptr<WaiterSession>> waiterSessionProvider;
