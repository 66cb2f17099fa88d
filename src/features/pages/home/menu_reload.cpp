/*
 * Supplies a callable that starts the menu's init detached. The notifier is read at each call, and
 * the captured container must outlive the callable.
 */
#include "features/pages/home/menu_reload.h"

#include "core/async/start_detached.h"
#include "core/state/provider_container.h"
#include "features/pages/menu/menu_id_notifier.h"

const Provider<std::function<void()>> menuReloadProvider{
    QStringLiteral("menuReloadProvider"), [](Ref& ref) {
        return std::function<void()>(
            [&container = ref.container()] { startDetached(container.read(menuIdProvider)->init()); });
    }};
