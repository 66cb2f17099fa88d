/*
 * Applies the profile, sets up the provider container and starts the launch task, then runs the
 * event loop until the app quits. A rejected profile ends the process with code 2 before any of
 * that.
 */
#include "app/app_launcher.h"
#include "app/start_routes.h"
#include "base/config/app_profile.h"
#include "base/config/deployment_settings_provider.h"
#include "base/state/provider_container.h"
#include "ui/pages/menu/menu_home_links.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (!AppProfile::apply()) {
        std::fprintf(stderr, "%s: letters, digits, '-' and '_' only, at most 32\n", AppProfile::kEnvironmentVariable);
        return 2;
    }
    // Declared before the container and so destroyed after it, because the override and the launch
    // task both refer to it.
    StartupResult startup;
    std::vector<ProviderOverride> overrides = startRouteOverrides();
    // The flag is read when the provider is built, not here, so a value set in the meantime
    // counts.
    overrides.push_back(override(menuSmallDeviceProvider, [&startup](Ref&) { return startup.isSmallDevice; }));
    ProviderContainer container(std::move(overrides));
    // The task runs on the event loop; a failed start-up ends it through its error window.
    auto launch = launchApp(container, StartupServices::platform(container.read(deploymentSettingsProvider)), &startup);
    return QApplication::exec();
}
