/*
 * Describes a menu product and, in the same record, its state in an order's local selection:
 * numberSelecting and noteForProcessOrder sit beside the menu data. Shown names and units come
 * from the language map with the plain members as fallback, and prices are stored as text and
 * turned into numbers by the getters. PendingKitchenSend stores lists of these products, so
 * changes to the fields reach that record too.
 */
#pragma once

#include "base/records/record.h"

// One dish or drink of the menu; also a line of an order's local selection.
struct ProductModel {
    qint64 id = -1;
    QString name;
    std::optional<QString> slug;
    std::optional<qint64> menuNumber;
    // Both prices start as the text "0", which parses to the same 0 that the getters return for
    // unreadable text.
    QString unitPrice = QStringLiteral("0");
    QString discountPrice = QStringLiteral("0");
    std::optional<QString> currencyCode;
    std::optional<QString> image;
    std::optional<QString> description;
    // The units picked locally; 0 in a product that is not selected.
    qint64 numberSelecting = 0;
    QString unit = QStringLiteral("unit");
    std::optional<qint64> printerType;
    // Kept as a raw JSON value, whereas ProductCheckoutModel holds tax as a double, so the two
    // cannot be compared or assigned directly.
    JsonValue tax;
    qint64 categoryId = -1;
    std::optional<QString> noteForProcessOrder;
    std::optional<QList<qint64>> tags;
    bool active = true;
    bool outOfStock = false;
    bool internalUse = false;
    JsonMap language;
    qint64 unitPriceDiscount = 0;
    qint64 quantityDiscount = 0;
    qint64 withComboDiscount = 0;

    QString getNameView() const;
    QString getUnitView() const;
    // Parses the text again on each call; change unitPrice, not a cached number, to change the
    // result.
    double getUnitPriceNum() const;
    double getDiscountPriceNum() const;

    static constexpr const char* kName = "ProductModel";
    static constexpr auto fields() {
        using T = ProductModel;
        // Only id and categoryId are required. The other members have defaults that matter when a
        // key is absent: a product counts as active and in stock, and its unit reads "unit".
        return std::tuple{field("id", &T::id).required(),
                          field("name", &T::name),
                          field("slug", &T::slug),
                          field("menuNumber", "menu_number", &T::menuNumber),
                          field("unitPrice", "unit_price", &T::unitPrice),
                          field("discountPrice", "discount_price", &T::discountPrice),
                          field("currencyCode", "currency_code", &T::currencyCode),
                          field("image", &T::image),
                          field("description", &T::description),
                          field("numberSelecting", "number_selecting", &T::numberSelecting),
                          field("unit", &T::unit),
                          field("printerType", "printer_type", &T::printerType),
                          field("tax", &T::tax),
                          field("categoryId", "category_id", &T::categoryId).required(),
                          field("noteForProcessOrder", "note_for_process_order", &T::noteForProcessOrder),
                          field("tags", &T::tags),
                          field("active", &T::active),
                          field("outOfStock", "out_of_stock", &T::outOfStock),
                          field("internalUse", "internal_use", &T::internalUse),
                          field("language", &T::language),
                          readOnly("unitPriceDiscount", "unit_price_discount", &T::unitPriceDiscount),
                          readOnly("quantityDiscount", "quantity_discount", &T::quantityDiscount),
                          readOnly("withComboDiscount", "with_combo_discount", &T::withComboDiscount)};
    }
    // Compares the selection state as well, so the same dish with 1 and with 2 units selected is
    // unequal. To find a dish in a list, compare id instead.
    bool operator==(const ProductModel&) const = default;
};
ZANTHOR_RECORD_HASH(ProductModel)

// The menu search: every piece of the keyword occurs in the product's accent-free name or its acronym.
struct ProductSearchExt {
    // Keyword and name go through the same normalization before they are compared, so callers pass
    // the typed text as it is. A keyword that normalizes to nothing matches every product.
    static bool match(const ProductModel& product, const QString& keyword);
};
