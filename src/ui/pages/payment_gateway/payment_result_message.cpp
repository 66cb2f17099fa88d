#include "ui/pages/payment_gateway/payment_result_message.h"

#include <limits>

QString paymentResultChannel(qint64 restaurantId, qint64 orderId) {
    return QStringLiteral("payment_result_%1_%2").arg(restaurantId).arg(orderId);
}

std::optional<PaymentReceived> readPaymentResult(const QVariantList& item, const QString& channel) {
    if (item.size() < 3 || item.at(0).toByteArray() != "message" || item.at(1).toByteArray() != channel.toUtf8())
        return std::nullopt;
    Json payload;
    try {
        payload = parseJson(item.at(2).toByteArray());
    } catch (...) {
        return std::nullopt;
    }
    if (!payload.is_object() || !payload.contains("data") || !payload["data"].is_object())
        return std::nullopt;
    const Json& outer = payload["data"];
    if (!outer.contains("data") || !outer["data"].is_object())
        return std::nullopt;
    const Json& result = outer["data"];
    const auto status = result.find("payment_status");
    if (status == result.end() || !status->is_number() || status->get<double>() != 1.0)
        return std::nullopt;
    const auto amount = result.find("amount");
    if (amount == result.end())
        return PaymentReceived{};
    return PaymentReceived{JsonValue(*amount)};
}

std::optional<JsonNumber> reportedAmount(const std::optional<JsonValue>& amount) {
    if (!amount)
        return std::nullopt;
    const Json& value = amount->json();
    // A whole number beyond 64 bits is no amount this app can read.
    if (value.is_number_unsigned()) {
        const quint64 whole = value.get<quint64>();
        if (whole > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return JsonNumber(qint64(whole));
    }
    if (value.is_number_integer())
        return JsonNumber(value.get<qint64>());
    if (value.is_number())
        return JsonNumber(value.get<double>());
    if (!value.is_string())
        return std::nullopt;
    const QString text = toQString(value.get<std::string>()).trimmed();
    bool whole = false;
    const qint64 count = text.toLongLong(&whole);
    if (whole)
        return JsonNumber(count);
    if (const std::optional<double> decimal = parseDecimal(text))
        return JsonNumber(*decimal);
    return std::nullopt;
}

bool amountCoversBill(const std::optional<JsonValue>& amount, double billTotal) {
    const std::optional<JsonNumber> number = reportedAmount(amount);
    return number && number->toDouble() >= billTotal;
}
