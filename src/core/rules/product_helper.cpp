/*
 * Reads combos out of product descriptions, gathers one item's history across the sendings of an
 * order, and carries printer types from ordered lines to bill lines. Results are built as new
 * lists, so the inputs stay unchanged.
 */
#include "core/rules/product_helper.h"

#include <QHash>

#include <algorithm>

std::optional<QList<ComboItemModel>> ProductHelper::getComboDescription(const ProductModel& product) const {
    // Free text is told apart without a failing parse.
    if (!mayDescribeCombo(product))
        return std::nullopt;
    // Text such as "[new] soup" passes the check above, so a failure here also just means that the
    // product is no combo.
    try {
        return recordListFromJson<ComboItemModel>(parseJson(*product.description));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ProductHelper::mayDescribeCombo(const ProductModel& product) {
    if (!product.description)
        return false;
    // The first character that is not a space decides; blank text falls through to false.
    for (const QChar c : *product.description) {
        if (!c.isSpace())
            return c == u'[';
    }
    return false;
}

QList<ProductHistory> ProductHelper::getHistory(const QList<OrderHistory>& sendings, qint64 itemId) {
    QList<ProductHistory> lines;
    for (const OrderHistory& sending : sendings) {
        for (const ProductHistory& line : sending.products) {
            if (line.itemId != itemId)
                continue;
            ProductHistory copy = line;
            copy.timeByOrderHistory = sending.createdAt;
            // Lines that are not cancelled keep their own notes.
            if (copy.cancel)
                copy.notes = sending.notes;
            lines.append(std::move(copy));
        }
    }
    // Being stable, the sort leaves lines of the same round in the order of the sendings.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ProductHistory& a, const ProductHistory& b) { return a.timesOrder > b.timesOrder; });
    return lines;
}

QList<LineItemDataBill>
ProductHelper::applyPrinterTypeDataBillFromPCheckout(const QList<LineItemDataBill>& billLines,
                                                     const QList<ProductCheckoutModel>& ordered) const {
    QHash<qint64, std::optional<qint64>> printerTypes;
    for (const ProductCheckoutModel& line : ordered)
        printerTypes.insert(line.id, line.printerType);
    QList<LineItemDataBill> result;
    result.reserve(billLines.size());
    for (LineItemDataBill line : billLines) {
        // Only an id missing from the map keeps the bill line's own type: a matching ordered line
        // whose type is unset overwrites it with unset.
        const auto found = printerTypes.constFind(line.id);
        if (found != printerTypes.cend())
            line.printerType = *found;
        result.append(std::move(line));
    }
    return result;
}
