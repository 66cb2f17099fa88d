#pragma once

#include "base/config/enums.h"
#include "base/l10n/intl/locale.h"
#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "base/state/provider_family.h"
#include "core/platform/wifi_info.h"
#include "core/storages/local_storage.h"
#include "models/order_model.h"

#include <QStringList>

// Stored values for the screens. Each follows the settings it reads: a change of one computes it anew.

// The platform's Wi-Fi query, made at its first use and kept for the run.
extern const Provider<std::shared_ptr<WifiInfo>> wifiInfoProvider;

// The stored interface language, without country.
extern const Provider<Locale> languageLocalProvider;
// The stored login reply, or an empty one (status 200, Redis port 6379).
extern const Provider<LoginResponse> userInfoProvider;
// Applies the stored server address and palette, waits a second, and tells whether a token is stored;
// false on any failure.
extern const FutureProvider<bool> checkLoginProvider;
// Whether a server address is stored.
extern const Provider<bool> checkConfigApiProvider;
extern const Provider<std::optional<RestaurantConfigModel>> restaurantConfigLocalProvider;
// The stored order type as a sell mode.
extern const Provider<SellMode> typeOrderWaiterProvider;
extern const Provider<RestaurantStyle> styleAppProvider;
// Whether the restaurant works with a kitchen display.
extern const Provider<bool> checkUseKDSProvider;
// The stored device number, the Wi-Fi address and the Wi-Fi name ("Không xác định" when unknown).
extern const FutureProvider<QStringList> deviceNetworkInfoProvider;
