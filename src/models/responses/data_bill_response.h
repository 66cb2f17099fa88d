#pragma once

#include "models/json_number.h"

// The amounts of a bill. Each keeps the kind of number it was read as (they are echoed to the back end);
// a text is read as a number, and anything that is not one counts as the whole number 0.
struct PriceDataBill {
    JsonNumber totalPrice;
    JsonNumber totalPriceVoucher;
    JsonNumber totalPriceTax;
    JsonNumber totalPriceFinal;

    static constexpr const char* kName = "PriceDataBill";
    static constexpr auto fields() {
        using T = PriceDataBill;
        return std::tuple{
            field("totalPrice", "total_price", &T::totalPrice).lenient(numberFromData),
            field("totalPriceVoucher", "total_price_voucher", &T::totalPriceVoucher).lenient(numberFromData),
            field("totalPriceTax", "total_price_tax", &T::totalPriceTax).lenient(numberFromData),
            field("totalPriceFinal", "total_price_final", &T::totalPriceFinal).lenient(numberFromData)};
    }
    bool operator==(const PriceDataBill&) const = default;

private:
    static JsonNumber numberFromData(const Json& value);
};
ZANTHOR_RECORD_HASH(PriceDataBill)

// The head of the order as the bill names it.
struct OrderDataBill {
    qint64 id = -1;
    QString code;
    QString tableName;

    static constexpr const char* kName = "OrderDataBill";
    static constexpr auto fields() {
        using T = OrderDataBill;
        return std::tuple{field("id", &T::id), field("code", &T::code),
                          field("tableName", "table_name", &T::tableName)};
    }
    bool operator==(const OrderDataBill&) const = default;
};
ZANTHOR_RECORD_HASH(OrderDataBill)

// One line of the bill.
struct LineItemDataBill {
    qint64 id = -1;
    QString name;
    JsonValue price = Json(0);
    qint64 count = 0;
    QString unit = QStringLiteral("_");
    JsonValue tax = Json("");
    QString nameEn;
    JsonMap language;
    std::optional<qint64> printerType;

    QString getNameView() const;
    // The unit price as a number; 0 when it does not read as one.
    double getPriceNum() const;
    // The tax rate in per cent: a value below 1 is a fraction (0.08 gives 8); 0 when tax is no number.
    double getTax() const;

    static constexpr const char* kName = "LineItemDataBill";
    static constexpr auto fields() {
        using T = LineItemDataBill;
        return std::tuple{
            field("id", &T::id),         field("name", &T::name),         field("price", &T::price),
            field("count", &T::count),   field("unit", &T::unit),         field("tax", &T::tax),
            field("nameEn", &T::nameEn), field("language", &T::language), field("printerType", &T::printerType)};
    }
    bool operator==(const LineItemDataBill&) const = default;
};
ZANTHOR_RECORD_HASH(LineItemDataBill)

// The bill of one order.
struct DataBillResponseData {
    PriceDataBill price;
    OrderDataBill order;
    QList<LineItemDataBill> orderLineItems;

    static constexpr const char* kName = "DataBillResponseData";
    static constexpr auto fields() {
        using T = DataBillResponseData;
        return std::tuple{field("price", &T::price), field("order", &T::order),
                          field("orderLineItems", &T::orderLineItems)};
    }
    bool operator==(const DataBillResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(DataBillResponseData)

// The reply of the bill-data call.
struct DataBillResponse {
    DataBillResponseData data;

    static constexpr const char* kName = "DataBillResponse";
    static constexpr auto fields() { return std::tuple{field("data", &DataBillResponse::data).required()}; }
    bool operator==(const DataBillResponse&) const = default;
};
ZANTHOR_RECORD_HASH(DataBillResponse)
