#pragma once

#include <QByteArray>
#include <QString>

namespace zanthor::test {

// Routes of the back end that several tests answer.
inline const QString kOrdersPath = QStringLiteral("/v2/list-table-using");
inline const QString kCreatePath = QStringLiteral("/v1/make-dine-in-orders");
inline const QString kFindCustomerPath = QStringLiteral("/v1/mock-api-promotion");
inline const QString kCreateCustomerPath = QStringLiteral("/v1/mock-api-customer");
inline const QString kReservationsPath = QStringLiteral("/v1/reservation");
inline const QString kConfirmPath = QStringLiteral("/v1/confirm-orders");
inline const QString kPrintPath = QStringLiteral("/v2/print-in-bill-order");
inline const QString kUnlockPath = QStringLiteral("/v1/lock-order");
inline const QString kOnlinePath = QStringLiteral("/v1/user-order-line-item");
inline const QString kOrdersForTablePath = QStringLiteral("/v1/orders-for-table");
inline const QString kPolicyPath = QStringLiteral("/v1/mock-api-policy");
inline const QString kBillPath = QStringLiteral("/v1/in-bill-tmp");
inline const QString kDataBillPath = QStringLiteral("/v1/get-data-bill-order");
inline const QString kLockPath = QStringLiteral("/v1/status-lock-order");
// Files of the static host and the Firestore query of the restaurant configs.
inline const QString kConfigPath = QStringLiteral("/api/restaurant_config.json");
inline const QString kTagsPath = QStringLiteral("/api/restaurant_custom_tags.json");
inline const QString kQueryPath = QStringLiteral("/v1/projects/demo-project/databases/(default)/documents:runQuery");

// The app's message for a failure it cannot name.
inline const QString kUnexpected = QStringLiteral("Có lỗi không mong muốn xảy ra. Vui lòng thử lại!");
// The report bot's token in the tests' deployment settings.
inline const QString kBotToken = QStringLiteral("123456:ABC-def_ghi");
// The Redis channel of the sample restaurant's payment results.
inline const QByteArray kChannel = "payment_result_12_15";
// How long the home page waits before it fetches the online orders a realtime event announced.
constexpr qint64 kFetchDelayMicros = 1'500'000;

} // namespace zanthor::test
