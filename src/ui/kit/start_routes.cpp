/*
 * Defines the start route providers with bodies that throw std::logic_error naming the provider,
 * so a missing page shows up at the read and not as an empty factory called later.
 */
#include "ui/kit/start_routes.h"

#include <stdexcept>
#include <string>

namespace {

// The body of a route the container was not given: reading it fails.
template <typename Factory>
std::function<Factory(Ref&)> unsuppliedRoute(const char* name) {
    // Only the pointer is captured, so the name must outlive the provider, as string literals do.
    // The return type is spelled out because a body that only throws would deduce void.
    return [name](Ref&) -> Factory {
        throw std::logic_error(std::string("No page is supplied for the start route ") + name);
    };
}

} // namespace

const Provider<PageFactory> loginRouteProvider{QStringLiteral("loginRouteProvider"),
                                               unsuppliedRoute<PageFactory>("loginRouteProvider")};
const Provider<PageFactory> homeRouteProvider{QStringLiteral("homeRouteProvider"),
                                              unsuppliedRoute<PageFactory>("homeRouteProvider")};
const Provider<PageFactory> bootstrapRouteProvider{QStringLiteral("bootstrapRouteProvider"),
                                                   unsuppliedRoute<PageFactory>("bootstrapRouteProvider")};
const Provider<ConfigPageFactory> configRouteProvider{QStringLiteral("configRouteProvider"),
                                                      unsuppliedRoute<ConfigPageFactory>("configRouteProvider")};
