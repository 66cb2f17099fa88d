#pragma once

#include "base/records/json_value.h"
#include "models/json_number.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>

// The payment server's channel of one order's result.
QString paymentResultChannel(qint64 restaurantId, qint64 orderId);

// A payment reported as done; amount is the message's "amount" as it came, none when absent.
struct PaymentReceived {
    std::optional<JsonValue> amount;
    bool operator==(const PaymentReceived&) const = default;
};
Q_DECLARE_METATYPE(PaymentReceived)

// Reads one item of the subscription. Only a "message" on `channel` whose payload is
// {"data": {"data": {"payment_status": 1, ...}}} with the whole number 1 (also written 1.0) reports a payment;
// anything else gives none, and a payload that repeats a key is refused and logged.
std::optional<PaymentReceived> readPaymentResult(const QVariantList& item, const QString& channel);

// The reported amount as a number: a JSON number, or a text holding one ("195400" is whole, "195400.5" is
// not); none for anything else, also for a text that may group thousands ("195.400", "195,400").
std::optional<JsonNumber> reportedAmount(const std::optional<JsonValue>& amount);
// Whether the reported amount reads as a number that covers the bill's total.
bool amountCoversBill(const std::optional<JsonValue>& amount, double billTotal);
// An amount with every decimal it has, so that one short by a fraction does not read as the bill's total.
QString formatReportedAmount(double amount);
