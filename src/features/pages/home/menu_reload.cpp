#include "features/pages/home/menu_reload.h"

const Provider<std::function<void()>> menuReloadProvider{QStringLiteral("menuReloadProvider"), [](Ref&) {
                                                             return std::function<void()>([] {});
                                                         }};
