#pragma once

#include "base/records/record.h"

// A bank account that receives transfers by QR code.
struct UserBankModel {
    std::optional<QString> code;
    QString title;
    QString bankName;
    QString fullName;
    // Any JSON value is taken as its text; always written as text.
    QString bankNumber;
    QString bankBin;
    // Offered only to orders whose e-invoice flag equals it; absent: offered to every order.
    std::optional<bool> useInvoice;
    QString qrCode;
    // Keys of the payment methods this account serves.
    QList<qint64> listPaymentId;
    // 1: the fixed QR code; otherwise one generated for the bill; 3 also allows the fixed one.
    qint64 qrType = 1;

    static QString bankNumberFromJson(const Json& value) { return jsonToText(value); }

    static constexpr const char* kName = "UserBankModel";
    static constexpr auto fields() {
        return std::tuple{field("code", &UserBankModel::code),
                          field("title", &UserBankModel::title),
                          field("bankName", "bank_name", &UserBankModel::bankName),
                          field("fullName", "full_name", &UserBankModel::fullName),
                          field("bankNumber", "bank_number", &UserBankModel::bankNumber).lenient(bankNumberFromJson),
                          field("bankBin", "bank_bin", &UserBankModel::bankBin),
                          field("useInvoice", "use_invoice", &UserBankModel::useInvoice),
                          field("qrCode", "qr_code", &UserBankModel::qrCode),
                          field("listPaymentId", "list_payment_id", &UserBankModel::listPaymentId),
                          field("qrType", "qr_type", &UserBankModel::qrType)};
    }
    bool operator==(const UserBankModel&) const = default;
};
ZANTHOR_RECORD_HASH(UserBankModel)
