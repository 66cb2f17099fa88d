#include "core/storages/local_storage.h"

#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_lists.h"

// The local selection of each order: one entry per order id, one line per product id, the first match
// counting. Every operation reads the whole list, changes it in memory and writes it back in one write of the
// store, so a crash leaves the selection before or after the change, never between.

namespace {

StoredJsonList<ProductSelectingModel>& storedSelection() {
    static StoredJsonList<ProductSelectingModel> list(settings::productsSelecting.key);
    return list;
}

qsizetype entryIndex(const QList<ProductSelectingModel>& entries, qint64 orderId) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].orderId == orderId)
            return i;
    }
    return -1;
}

qsizetype lineIndex(const QList<ProductModel>& lines, qint64 productId) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].id == productId)
            return i;
    }
    return -1;
}

// The position of the order's entry and of the product's line in it; fails when either is missing.
std::pair<qsizetype, qsizetype> requireLine(const QList<ProductSelectingModel>& entries, qint64 orderId,
                                            qint64 productId) {
    const qsizetype entry = entryIndex(entries, orderId);
    if (entry < 0)
        throw StorageError(("no selection for order " + QString::number(orderId)).toStdString());
    const qsizetype line = lineIndex(entries[entry].products, productId);
    if (line < 0)
        throw StorageError(
            ("no selected product " + QString::number(productId) + " in order " + QString::number(orderId))
                .toStdString());
    return {entry, line};
}

// Adds one unit of the product to the order's selection, creating the entry or the line when missing.
void addedLine(QList<ProductSelectingModel>& entries, qint64 orderId, ProductModel product) {
    const qsizetype entry = entryIndex(entries, orderId);
    product.numberSelecting = 1;
    if (entry < 0) {
        entries.append(ProductSelectingModel{orderId, {product}});
        return;
    }
    auto& lines = entries[entry].products;
    const qsizetype line = lineIndex(lines, product.id);
    if (line < 0)
        lines.append(product);
    else
        lines[line].numberSelecting += 1;
}

} // namespace

QList<ProductSelectingModel> LocalStorage::getProductsSelecting() {
    return storedSelection().read(prefs());
}

void LocalStorage::addProductsSelecting(qint64 orderId, ProductModel product) {
    auto entries = getProductsSelecting();
    addedLine(entries, orderId, std::move(product));
    storedSelection().write(prefs(), entries);
}

void LocalStorage::updateProductsSelecting(qint64 orderId, ProductModel product, std::optional<QString> note,
                                           std::optional<qint64> quantity) {
    auto entries = getProductsSelecting();
    // A new quantity first makes sure the line is there; the whole change is then written at once.
    if (quantity)
        addedLine(entries, orderId, product);
    const auto [entry, line] = requireLine(entries, orderId, product.id);
    auto& stored = entries[entry].products[line];
    if (quantity)
        stored.numberSelecting = *quantity;
    if (note)
        stored.noteForProcessOrder = note;
    storedSelection().write(prefs(), entries);
}

void LocalStorage::removeProductsSelecting(qint64 orderId, ProductModel product) {
    auto entries = getProductsSelecting();
    const auto [entry, line] = requireLine(entries, orderId, product.id);
    auto& stored = entries[entry].products[line];
    if (stored.numberSelecting > 1)
        stored.numberSelecting -= 1;
    storedSelection().write(prefs(), entries);
}

void LocalStorage::deleteProductsSelecting(qint64 orderId, ProductModel product) {
    auto entries = getProductsSelecting();
    const auto [entry, line] = requireLine(entries, orderId, product.id);
    entries[entry].products.removeAt(line);
    storedSelection().write(prefs(), entries);
}

void LocalStorage::deleteOrder(qint64 orderId) {
    auto entries = getProductsSelecting();
    const qsizetype entry = entryIndex(entries, orderId);
    if (entry >= 0)
        entries.removeAt(entry);
    storedSelection().write(prefs(), entries);
}

void LocalStorage::updateProductSelectingReloadMenu(QList<ProductModel> products) {
    try {
        auto entries = getProductsSelecting();
        if (entries.isEmpty())
            return;
        QHash<qint64, const ProductModel*> menu;
        for (const auto& product : std::as_const(products))
            if (!menu.contains(product.id))
                menu.insert(product.id, &product);
        for (auto& entry : entries) {
            QList<ProductModel> lines = entry.products;
            for (const auto& stored : entry.products) {
                const qsizetype position = lines.indexOf(stored);
                if (position < 0)
                    throw StorageError("selection line lost during the menu refresh");
                const auto fresh = menu.constFind(stored.id);
                if (fresh == menu.cend()) {
                    lines.removeAt(position);
                    continue;
                }
                ProductModel line = **fresh;
                line.numberSelecting = stored.numberSelecting;
                line.noteForProcessOrder = stored.noteForProcessOrder;
                lines[position] = std::move(line);
            }
            entry.products = std::move(lines);
        }
        storedSelection().write(prefs(), entries);
    } catch (const std::exception&) {
        AppException failure;
        failure.messageError = S::current().error_reload_menu_check_product_selecting();
        throw failure;
    }
}
