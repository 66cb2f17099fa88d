#pragma once

#include "base/records/record.h"

// A payment method of the restaurant.
struct PaymentMethod {
    qint64 key = -1;
    QString name = QStringLiteral("Phương thức thanh toán");
    QString nameEn = QStringLiteral("Payment method");
    // Offered only to orders whose e-invoice flag equals it; absent: offered to every order.
    std::optional<bool> isVat;
    bool isBank = false;
    bool isGateway = false;

    static constexpr const char* kName = "PaymentMethod";
    static constexpr auto fields() {
        return std::tuple{field("key", &PaymentMethod::key),
                          field("name", &PaymentMethod::name),
                          field("nameEn", "name_en", &PaymentMethod::nameEn),
                          field("isVat", "is_vat", &PaymentMethod::isVat),
                          field("isBank", "is_bank", &PaymentMethod::isBank),
                          field("isGateway", "is_gateway", &PaymentMethod::isGateway)};
    }
    bool operator==(const PaymentMethod&) const = default;

    // The Vietnamese name in Vietnamese, otherwise the English one unless it is blank.
    QString getNameView() const;
};
ZANTHOR_RECORD_HASH(PaymentMethod)
