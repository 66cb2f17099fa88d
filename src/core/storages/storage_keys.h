/*
 * Names the entries of the settings store and of the credential store as plain constants. Their
 * texts repeat the keys declared in settings.h, so a text changed in one place only would make the
 * two look at different entries, and values already stored under the old text would no longer be
 * found.
 */
#pragma once

#include <QString>

// The keys of the settings store.
inline const QString kKeyToken = QStringLiteral("token");
inline const QString kKeyDataLogin = QStringLiteral("data_login");
inline const QString kKeyKeepRestaurantId = QStringLiteral("keep_restaurant_id");
inline const QString kKeyTypeOrderWaiter = QStringLiteral("type_order_waiter");
inline const QString kKeyApiUrlConfig = QStringLiteral("api_url_config");
inline const QString kKeyRestaurantConfig = QStringLiteral("restaurant_config");
inline const QString kKeyEnableOrderOnline = QStringLiteral("enable_order_online");
inline const QString kKeyAppStyle = QStringLiteral("app_style");
inline const QString kKeyLanguageLocal = QStringLiteral("language_local");
inline const QString kKeyMakeDeviceId = QStringLiteral("make_device_id");
inline const QString kKeyDeviceId = QStringLiteral("device_id");
inline const QString kKeyFirebaseStatus = QStringLiteral("firebase_status");
inline const QString kKeyCheckDeviceAppUpdate = QStringLiteral("check_device_app_update");
inline const QString kKeyTelegramTopicLog = QStringLiteral("telegram_topic_log");
inline const QString kKeyLastReloadMenu = QStringLiteral("last_reload_menu");
// As declared in settings.h, this bare key holds the older single list; the key of one order
// continues it with a dot.
inline const QString kKeyProductsSelecting = QStringLiteral("products_selecting_key");
// This key and the five below are also bases for checkoutAidIn(): check_food with scope ab gives
// check_food.ab.
inline const QString kKeyOrderOffline = QStringLiteral("order_offline");
inline const QString kKeyCheckFood = QStringLiteral("check_food");
inline const QString kKeyImageOrder = QStringLiteral("image_order");
inline const QString kKeyCustomerRatingByOrder = QStringLiteral("customer_rating_by_order");
inline const QString kKeyOrderTime = QStringLiteral("order_time");
inline const QString kKeyPolicyForCheckout = QStringLiteral("policy_for_checkout");

// Entries of the credential store: the stored token, and the two secrets taken out of the login data.
inline const QString kSecretToken = QStringLiteral("token");
// The part before the first dot is the setting the secret was taken from.
inline const QString kSecretLoginToken = QStringLiteral("data_login.token");
inline const QString kSecretPaymentPassword = QStringLiteral("data_login.redis_production.password");
