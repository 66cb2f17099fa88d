/*
 * Gives out a function that looks up the menu notifier anew at each call and starts its init
 * detached.
 */
#include "ui/session/menu_reload.h"

#include "base/async/start_detached.h"
#include "base/state/provider_container.h"
#include "ui/session/menu_id_notifier.h"

const Provider<std::function<void()>> menuReloadProvider{
    QStringLiteral("menuReloadProvider"), [](Ref& ref) {
        return std::function<void()>(
            [&container = ref.container()] { startDetached(container.read(menuIdProvider)->init()); });
    }};
