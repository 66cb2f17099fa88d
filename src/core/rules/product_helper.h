#pragma once

#include "models/combo_item_model.h"
#include "models/order_history.h"
#include "models/product_checkout_model.h"
#include "models/product_model.h"
#include "models/responses/data_bill_response.h"

#include <optional>

// Small operations over menu and order records shared by several screens; no state, no input or output.
class ProductHelper {
public:
    // The components of a combo, read from the product's description as a JSON list of objects; none when
    // the product is no combo (or its description does not read as such a list). "[]" is a combo without
    // components.
    std::optional<QList<ComboItemModel>> getComboDescription(const ProductModel& product) const;
    // Whether the description opens as a JSON list, the only form a combo can have; nothing else need be read.
    static bool mayDescribeCombo(const ProductModel& product);

    // Every line of the sendings that concerns the menu item, each stamped with its sending's time (and a
    // cancellation with its sending's note), highest round first.
    static QList<ProductHistory> getHistory(const QList<OrderHistory>& sendings, qint64 itemId);

    // The bill lines, each given the printer type of the ordered line with its id (the last such line);
    // a bill line without one keeps its own.
    QList<LineItemDataBill> applyPrinterTypeDataBillFromPCheckout(const QList<LineItemDataBill>& billLines,
                                                                  const QList<ProductCheckoutModel>& ordered) const;
};
