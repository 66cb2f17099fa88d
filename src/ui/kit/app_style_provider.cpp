/*
 * Registers for changes of the stored style, then applies the palette before returning the id, so
 * whoever receives a new id already finds the matching colours in CustomStyle.
 */
#include "ui/kit/app_style_provider.h"

#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/settings_changes.h"
#include "ui/kit/style.h"

const Provider<int> appStyleProvider{QStringLiteral("appStyleProvider"), [](Ref& ref) {
                                         followSettings(ref, settings::appStyle);
                                         const int styleId = LocalStorage::getStyle();
                                         CustomStyle::updateStyle(styleId);
                                         return styleId;
                                     }};
