#pragma once

#include "base/state/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// What the shared widgets and dialogs use of the waiter session, the menu and the account screens, behind
// providers so those screens can supply them and tests can replace them.

// Checks a waiter code with the back end: none when it is accepted, else the reason it is not
// ("Verification code is incorrect" or the failure's text), through the waiter session.
using WaiterCodeCheck = std::function<QCoro::Task<std::optional<QString>>(QString code)>;
extern const Provider<WaiterCodeCheck> checkCodeWaiterProvider;

// Whether the menu has switched the waiter-code question off (the menu state's ignoreCheckCodeWaiter);
// false while no menu is alive.
extern const Provider<bool> ignoreCheckCodeWaiterProvider;

// Logs the user out through the waiter session, without waiting.
extern const Provider<std::function<void()>> logoutActionProvider;

// Builds the "More" page shown in a bottom sheet; defined by that page.
extern const Provider<std::function<QWidget*()>> morePageProvider;
