/*
 * Ties the start-up route providers to factories that construct their pages. The container that
 * reads a provider is passed to every page its factory builds, and each call of a factory builds a
 * new page.
 */
#include "app/start_routes.h"

#include "ui/kit/start_routes.h"
#include "ui/pages/bootstrap/bootstrap_page.h"
#include "ui/pages/config/config_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/login/login_page_check_update.h"

namespace {

// A route that builds Page in the container that reads it.
template <typename Page>
PageFactory routeTo(Ref& ref) {
    // Captures the container's address rather than ref, so the factory can be called after ref is
    // gone; the container must outlive the factory.
    return [container = &ref.container()]() -> QWidget* {
        return new Page(*container);
    };
}

ConfigPageFactory routeToConfig(Ref& ref) {
    return [container = &ref.container()](bool isStartup) -> QWidget* {
        return new ConfigPage(*container, isStartup);
    };
}

} // namespace

std::vector<ProviderOverride> startRouteOverrides() {
    return {override(loginRouteProvider, routeTo<LoginPageCheckUpdate>), override(homeRouteProvider, routeTo<HomePage>),
            override(bootstrapRouteProvider, routeTo<BootstrapPage>), override(configRouteProvider, routeToConfig)};
}
