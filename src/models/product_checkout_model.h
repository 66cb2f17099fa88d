/*
 * Carries one checkout line with its price, tax and several separate unit counts. The units to pay
 * for are worked out on demand from quantity and quantityPromotion rather than stored, so they
 * follow changes to either. PendingDishCancellation keeps lists of these lines, so a change to the
 * fields also changes that record.
 */
#pragma once

#include "base/records/record.h"

// One line of an order at checkout: a dish with its quantities.
struct ProductCheckoutModel {
    qint64 id = -1;
    qint64 quantity = 0;
    // Kept as text, unlike tax and totalOrdered, so it must be parsed before any arithmetic.
    QString unitPrice;
    QString name;
    QString unit;
    double tax = 0;
    double totalOrdered = 0;
    qint64 quantityCancel = 0;
    // Holds a PrinterType number, such as 2 for kitchen; no value stays distinct from every
    // number.
    std::optional<qint64> printerType;
    qint64 quantityCompleted = 0;
    qint64 cancelType = 0;
    JsonMap language;
    // With quantity 5 and 2 promotion units, getQuantityFinal gives 3. It subtracts neither
    // quantityCancel nor quantityCompleted, and it has no lower bound at 0.
    qint64 quantityPromotion = 0;

    // The units to be paid for.
    qint64 getQuantityFinal() const { return quantity - quantityPromotion; }
    QString getNameView() const;

    static constexpr const char* kName = "ProductCheckoutModel";
    static constexpr auto fields() {
        using T = ProductCheckoutModel;
        return std::tuple{field("id", &T::id).required(),
                          field("quantity", &T::quantity).required(),
                          field("unitPrice", "unit_price", &T::unitPrice).required(),
                          field("name", &T::name).required(),
                          field("unit", &T::unit).required(),
                          field("tax", &T::tax).required(),
                          field("totalOrdered", "total_ordered", &T::totalOrdered).required(),
                          field("quantityCancel", "quantity_cancel", &T::quantityCancel).required(),
                          field("printerType", "printer_type", &T::printerType),
                          field("quantityCompleted", "quantity_completed", &T::quantityCompleted),
                          field("cancelType", "cancel_type", &T::cancelType),
                          field("language", &T::language),
                          readOnly("quantityPromotion", "quantity_promotion", &T::quantityPromotion)};
    }
    bool operator==(const ProductCheckoutModel&) const = default;
};
ZANTHOR_RECORD_HASH(ProductCheckoutModel)
