#pragma once

#include "core/storages/setting.h"

#include <QStringList>

// Every value the app keeps on the device, each declared once. LocalStorage reads and writes them; the
// storage providers follow the ones they read.
namespace settings {

inline const Setting<std::optional<QString>> dataLogin{QStringLiteral("data_login")};
inline const Setting<qint64> keepRestaurantId{QStringLiteral("keep_restaurant_id"), -1};
// 2 is "at the restaurant" (AppConfig::typeOrderAtRestaurant).
inline const Setting<qint64> typeOrderWaiter{QStringLiteral("type_order_waiter"), 2};
inline const Setting<QString> apiUrlConfig{QStringLiteral("api_url_config")};
inline const Setting<std::optional<QString>> restaurantConfig{QStringLiteral("restaurant_config")};
inline const Setting<bool> enableOrderOnline{QStringLiteral("enable_order_online"), false};
inline const Setting<qint64> appStyle{QStringLiteral("app_style"), 0};
inline const Setting<QString> languageLocal{QStringLiteral("language_local"), QStringLiteral("vi")};
inline const Setting<QString> makeDeviceId{QStringLiteral("make_device_id")};
inline const Setting<std::optional<qint64>> deviceId{QStringLiteral("device_id")};
inline const Setting<bool> firebaseStatus{QStringLiteral("firebase_status"), true};
inline const Setting<std::optional<QString>> checkDeviceAppUpdate{QStringLiteral("check_device_app_update")};
inline const Setting<QString> telegramTopicLog{QStringLiteral("telegram_topic_log"), QStringLiteral("-1,-1")};
// Absent reads as the current time.
inline const Setting<std::optional<QString>> lastReloadMenu{QStringLiteral("last_reload_menu")};

// The selection of each order under its own key, as one JSON object, and the ids of the orders that have one, in
// the order they were made, as a JSON list: both under the server and account they were made on (a short digest,
// LocalStorage::keptScope).
inline QString productsSelectingIn(const QString& scope, qint64 orderId) {
    return QStringLiteral("products_selecting_key.") + scope + QLatin1Char('/') + QString::number(orderId);
}
inline QString productsSelectingOrdersIn(const QString& scope) {
    return QStringLiteral("products_selecting_orders.") + scope;
}
// Where earlier versions kept them, for any server and account: moved once into the scope current then.
inline QString productsSelectingOf(qint64 orderId) {
    return QStringLiteral("products_selecting_key.") + QString::number(orderId);
}
inline const Setting<QString> productsSelectingOrders{QStringLiteral("products_selecting_orders"),
                                                      QStringLiteral("[]")};
// Where earlier versions kept the kitchen send of an order whose outcome was not settled.
inline const QString pendingKitchenSendPrefix = QStringLiteral("pending_kitchen_send.");
inline QString pendingKitchenSendOf(qint64 orderId) {
    return pendingKitchenSendPrefix + QString::number(orderId);
}
// The kind of change a kitchen send's record is kept under.
inline const QString pendingKitchenSendKind = QStringLiteral("kitchen_send");
// The kinds of a dish cancellation's record and of the coupons an order still has to release.
inline const QString pendingDishCancellationKind = QStringLiteral("dish cancellation");
inline const QString unreleasedCouponsKind = QStringLiteral("unreleased coupons");
// The kind of a payment request (a bank code, a gateway link) that got no reply: the server's, as below.
inline const QString pendingPaymentLinkKind = QStringLiteral("payment link");
// The kinds of a reported payment, of a bill posted without a settled outcome and of a payment request without a
// reply: every account on the server sees them, so they are kept under the server alone (earlier versions kept them
// under the account).
inline const QString reportedPaymentKind = QStringLiteral("reported payment");
inline const QString pendingBillKind = QStringLiteral("bill");
inline const QStringList serverKeptKinds{reportedPaymentKind, pendingBillKind, pendingPaymentLinkKind};
// The keys of every pending change begin so.
inline const QString pendingChangePrefix = QStringLiteral("pending_change.");
// A change sent to the back end whose outcome is not settled, under the server and account it was made on (a
// short digest), its kind and its subject (the order, the tables, the request), as one JSON object.
inline QString pendingChangeIn(const QString& scope, const QString& kind, const QString& subject) {
    return pendingChangePrefix + scope + QLatin1Char('/') + kind + QLatin1Char('.') + subject;
}
// Where earlier versions kept such a change, for any server and account.
inline QString pendingChangeOf(const QString& kind, const QString& subject) {
    return pendingChangePrefix + kind + QLatin1Char('.') + subject;
}
// The bill of an order found posted, under the server (a short digest) and the order, as one JSON object; kept until
// a read of the open orders shows the order gone.
inline QString postedBillsIn(const QString& scope) {
    return QStringLiteral("posted_bill.") + scope + QLatin1Char('/');
}
inline QString postedBillIn(const QString& scope, qint64 orderId) {
    return postedBillsIn(scope) + QString::number(orderId);
}
// The orders of the server (a short digest) that the last read of the open orders did not list while something was
// kept for them, as a JSON list of ids.
inline QString ordersLeftIn(const QString& scope) {
    return QStringLiteral("orders_left.") + scope;
}
// Where earlier versions kept the payment reported for an order whose bill was not posted yet, for any server and
// account, as one JSON object.
inline const QString reportedPaymentPrefix = QStringLiteral("reported_payment.");
inline QString reportedPaymentOf(qint64 orderId) {
    return reportedPaymentPrefix + QString::number(orderId);
}
// Every order's selection in one JSON list, as earlier versions kept it: read once and moved to the keys above.
inline const Setting<QString> productsSelecting{QStringLiteral("products_selecting_key"), QStringLiteral("[]")};

// Where earlier versions kept the offline snapshots, for any server; each server keeps its own under checkoutAidIn.
inline const Setting<QStringList> orderOffline{QStringLiteral("order_offline")};
// The checkout aids of the orders: check marks, bill photos, ratings, send times and discounts. Each is kept per
// server (a short digest, LocalStorage::keptScope(KeptScope::server)) as one JSON list, under checkoutAidIn. These
// are where earlier versions kept them, for any server (the photos as a list of texts): moved once into the scope
// current then.
inline const Setting<QString> checkFood{QStringLiteral("check_food"), QStringLiteral("[]")};
inline const Setting<QStringList> imageOrder{QStringLiteral("image_order")};
inline const Setting<QString> customerRatingByOrder{QStringLiteral("customer_rating_by_order"), QStringLiteral("[]")};
inline const Setting<QString> orderTime{QStringLiteral("order_time"), QStringLiteral("[]")};
inline const Setting<QString> policyForCheckout{QStringLiteral("policy_for_checkout"), QStringLiteral("[]")};
// The key of a checkout aid (one of the keys above) on the server of the scope.
inline QString checkoutAidIn(const QString& aid, const QString& scope) {
    return aid + QLatin1Char('.') + scope;
}

// The tag of the credential-store entries that belong to this settings file: an entry written under
// another tag is stale and never read.
inline const Setting<QString> secretEpoch{QStringLiteral("secret_epoch")};

// The bearer token of the logged-in staff member; empty after logout.
inline const SecretSetting token{QStringLiteral("token"), QStringLiteral("token")};
// The two secrets taken out of the login data.
inline const SecretSetting loginToken{QStringLiteral("data_login.token"), QStringLiteral("data_login")};
inline const SecretSetting paymentPassword{QStringLiteral("data_login.redis_production.password"),
                                           QStringLiteral("data_login")};

} // namespace settings
