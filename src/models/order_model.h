#pragma once

#include "base/records/record.h"

// An open order of a table.
struct OrderModel {
    qint64 id = -1;
    QString name;
    QString misc;
    qint64 isRestore = 0;
    std::optional<qint64> waiterId;
    QList<QString> qrO2O;
    QString orderCode;
    JsonValue reservationCrmId;
    std::optional<DateTime> createdAt;
    QString tableId;

    // The name, with the restore mark when the order was restored.
    QString getNameView() const;
    // The "order_code" text of the JSON held in misc; nothing when misc holds no such text.
    std::optional<QString> getOrderMisc() const;
    // The ids of tableId ("1,2"); pieces that are not whole numbers are dropped.
    QList<qint64> getTableIds() const;
    // "<code> | <table> <name>"; without a code, "<table> <name>".
    QString getOrderNameMisc() const;

    static constexpr const char* kName = "OrderModel";
    static constexpr auto fields() {
        using T = OrderModel;
        return std::tuple{field("id", &T::id),
                          field("name", &T::name),
                          field("misc", &T::misc),
                          field("isRestore", "is_restore", &T::isRestore),
                          field("waiterId", "waiter_id", &T::waiterId),
                          readOnly("qrO2O", "qr_o2_o", &T::qrO2O),
                          readOnly("orderCode", "order_code", &T::orderCode),
                          readOnly("reservationCrmId", "reservation_crm_id", &T::reservationCrmId),
                          field("createdAt", "created_at", &T::createdAt),
                          field("tableId", "table_id", &T::tableId)};
    }
    bool operator==(const OrderModel&) const = default;
};
ZANTHOR_RECORD_HASH(OrderModel)
