#pragma once

#include "base/state/provider.h"

#include <functional>

class QWidget;

// The pages of the start-up road, which the login, home, bootstrap and configuration pages open one another
// through: each factory builds a new page in the container that read it. The app supplies them; reading one
// from a container made without them fails.
using PageFactory = std::function<QWidget*()>;
using ConfigPageFactory = std::function<QWidget*(bool isStartup)>;

// The login page, behind its update and configuration prompts: after start-up without a login, and after
// logout.
extern const Provider<PageFactory> loginRouteProvider;
// The waiter's home page: after login, and after start-up with a stored login.
extern const Provider<PageFactory> homeRouteProvider;
// The start page that applies the stored configuration and routes on: after the configuration changed.
extern const Provider<PageFactory> bootstrapRouteProvider;
// The configuration page; isStartup when it opens because no server address is stored (no back button).
extern const Provider<ConfigPageFactory> configRouteProvider;
