#include "core/storages/local_storage.h"

#include "base/l10n/l10n.h"
#include "base/records/record_json_text.h"
#include "core/network/app_exception.h"
#include "core/rules/line_quantity.h"
#include "core/storages/check_food_marks.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_login.h"

#include <QCryptographicHash>

#include <QHash>
#include <QSet>

#include <algorithm>

// The local selection of each order: one line per product id, the first match counting. Each order's
// selection is kept under its own key and the ids of the orders in a list of their own, so a change of
// one order writes that order alone. Every change is one transaction of the store, so a crash leaves the
// selection before or after the change, never between. Earlier versions kept every order's selection in one
// list; the first operation moves it (see movedSingleList).

namespace {

// The length of the digest that names a server and account in the keys of pending changes.
constexpr qsizetype kPendingScopeLength = 12;

QByteArray encodeRecord(const ProductSelectingModel& entry) {
    return QByteArray::fromStdString(recordToJsonText(entry));
}

// The orders that have a selection, in the order their selections were made; a text that is no JSON list
// fails.
QList<qint64> storedOrders(const SettingsStore& store) {
    const QByteArray text = store.utf8Text(settings::productsSelectingOrders.key).value_or(QByteArrayLiteral("[]"));
    const Json array = parseJson(text);
    if (!array.is_array())
        throwTypeError(array, "List<dynamic>");
    QList<qint64> orders;
    for (const Json& id : array) {
        if (isWholeNumber(id))
            orders.append(id.get<qint64>());
    }
    return orders;
}

// The same, with none for a list that does not read.
QList<qint64> readableOrders(const SettingsStore& store) {
    try {
        return storedOrders(store);
    } catch (const RecordError&) {
        return {};
    }
}

QByteArray encodeOrders(const QList<qint64>& orders) {
    Json array = Json::array();
    for (const qint64 id : orders)
        array.push_back(id);
    return QByteArray::fromStdString(array.dump());
}

// The selection of each order as last read or written, with the text it came from: a text that has not
// changed is not parsed again.
struct ParsedEntry {
    QByteArray text;
    std::optional<ProductSelectingModel> entry;
};

QHash<QString, ParsedEntry>& parsedEntries() {
    static QHash<QString, ParsedEntry> parsed;
    return parsed;
}

// The order's selection; none when it has none, or when its text does not read as one (a damaged entry
// never costs the other orders theirs).
std::optional<ProductSelectingModel> storedEntry(const SettingsStore& store, qint64 orderId) {
    const QString key = settings::productsSelectingOf(orderId);
    const std::optional<QByteArray> text = store.utf8Text(key);
    if (!text) {
        parsedEntries().remove(key);
        return std::nullopt;
    }
    const auto known = parsedEntries().constFind(key);
    if (known != parsedEntries().cend() && (known->text.constData() == text->constData() || known->text == *text))
        return known->entry;
    std::optional<ProductSelectingModel> entry;
    try {
        entry = recordFromJson<ProductSelectingModel>(parseJson(*text));
        if (entry->orderId != orderId)
            entry.reset();
    } catch (const std::exception&) {
        entry.reset();
    }
    parsedEntries().insert(key, ParsedEntry{*text, entry});
    return entry;
}

// The changes that write these selections, adding their orders to the list of orders when new (or always).
QList<SettingsStore::TextChange> entryWrites(const SettingsStore& store, const QList<ProductSelectingModel>& entries,
                                             bool writeOrders = false) {
    QList<SettingsStore::TextChange> changes;
    QList<qint64> orders = storedOrders(store);
    const qsizetype known = orders.size();
    for (const ProductSelectingModel& entry : entries) {
        changes.append({settings::productsSelectingOf(entry.orderId), encodeRecord(entry)});
        if (!orders.contains(entry.orderId))
            orders.append(entry.orderId);
    }
    if (writeOrders || orders.size() != known)
        changes.append({settings::productsSelectingOrders.key, encodeOrders(orders)});
    return changes;
}

// Writes the changes in one transaction and keeps the written selections as parsed.
void writeEntries(SettingsStore& store, const QList<ProductSelectingModel>& entries) {
    const QList<SettingsStore::TextChange> changes = entryWrites(store, entries);
    store.writeTexts(changes);
    for (const ProductSelectingModel& entry : entries) {
        const QString key = settings::productsSelectingOf(entry.orderId);
        parsedEntries().insert(key, ParsedEntry{store.utf8Text(key).value_or(QByteArray()), entry});
    }
}

// Moves the single list of earlier versions, when there is one, to one key per order in one transaction,
// then removes it. An element that does not read as a selection is left out, as the list's readers always
// did; of two selections of one order the first is kept, the one every operation used. A text that is not
// a JSON list fails, and stays for the next try.
void movedSingleList(SettingsStore& store) {
    const std::optional<QByteArray> text = store.utf8Text(settings::productsSelecting.key);
    if (!text)
        return;
    const Json array = parseJson(*text);
    if (!array.is_array())
        throwTypeError(array, "List<dynamic>");
    QSet<qint64> seen;
    for (const qint64 id : storedOrders(store))
        seen.insert(id);
    QList<ProductSelectingModel> moved;
    for (const Json& element : array) {
        try {
            ProductSelectingModel entry = ValueCodec<ProductSelectingModel>::read(element, nullptr);
            if (seen.contains(entry.orderId))
                continue;
            seen.insert(entry.orderId);
            moved.append(std::move(entry));
        } catch (const std::exception&) {
        }
    }
    QList<SettingsStore::TextChange> changes = entryWrites(store, moved, true);
    changes.append({settings::productsSelecting.key, std::nullopt});
    store.writeTexts(changes);
}

qsizetype lineIndex(const QList<ProductModel>& lines, qint64 productId) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].id == productId)
            return i;
    }
    return -1;
}

// The order's selection and the position of the product's line in it; fails when either is missing.
std::pair<ProductSelectingModel, qsizetype> requireLine(const std::optional<ProductSelectingModel>& entry,
                                                        qint64 orderId, qint64 productId) {
    if (!entry)
        throw StorageError(("no selection for order " + QString::number(orderId)).toStdString());
    const qsizetype line = lineIndex(entry->products, productId);
    if (line < 0)
        throw StorageError(
            ("no selected product " + QString::number(productId) + " in order " + QString::number(orderId))
                .toStdString());
    return {*entry, line};
}

// Adds one unit of the product to the order's selection, creating the selection or the line when missing; fails
// on a line that already holds the most a line may.
ProductSelectingModel addedLine(std::optional<ProductSelectingModel> entry, qint64 orderId, ProductModel product) {
    product.numberSelecting = 1;
    if (!entry)
        return ProductSelectingModel{orderId, {product}};
    auto& lines = entry->products;
    const qsizetype line = lineIndex(lines, product.id);
    if (line < 0) {
        lines.append(product);
    } else {
        if (lines[line].numberSelecting >= kMaxLineQuantity)
            throw StorageError(("selected product " + QString::number(product.id) + " in order " +
                                QString::number(orderId) + " holds the most a line may")
                                   .toStdString());
        lines[line].numberSelecting += 1;
    }
    return *entry;
}

} // namespace

QList<ProductSelectingModel> LocalStorage::getProductsSelecting() {
    SettingsStore& store = prefs();
    movedSingleList(store);
    QList<ProductSelectingModel> entries;
    for (const qint64 orderId : storedOrders(store)) {
        if (auto entry = storedEntry(store, orderId))
            entries.append(std::move(*entry));
    }
    return entries;
}

std::optional<ProductSelectingModel> LocalStorage::getProductsSelectingOf(qint64 orderId) {
    SettingsStore& store = prefs();
    movedSingleList(store);
    return storedEntry(store, orderId);
}

void LocalStorage::addProductsSelecting(qint64 orderId, ProductModel product) {
    SettingsStore& store = prefs();
    movedSingleList(store);
    writeEntries(store, {addedLine(storedEntry(store, orderId), orderId, std::move(product))});
}

void LocalStorage::updateProductsSelecting(qint64 orderId, ProductModel product, std::optional<QString> note,
                                           std::optional<qint64> quantity) {
    SettingsStore& store = prefs();
    movedSingleList(store);
    std::optional<ProductSelectingModel> entry = storedEntry(store, orderId);
    // A new quantity first makes sure the line is there; the whole change is then written at once.
    if (quantity && (!entry || lineIndex(entry->products, product.id) < 0))
        entry = addedLine(std::move(entry), orderId, product);
    auto [changed, line] = requireLine(entry, orderId, product.id);
    auto& stored = changed.products[line];
    if (quantity)
        stored.numberSelecting = *quantity;
    if (note)
        stored.noteForProcessOrder = note;
    writeEntries(store, {changed});
}

void LocalStorage::removeProductsSelecting(qint64 orderId, ProductModel product) {
    SettingsStore& store = prefs();
    movedSingleList(store);
    auto [changed, line] = requireLine(storedEntry(store, orderId), orderId, product.id);
    auto& stored = changed.products[line];
    if (stored.numberSelecting > 1)
        stored.numberSelecting -= 1;
    writeEntries(store, {changed});
}

void LocalStorage::deleteProductsSelecting(qint64 orderId, ProductModel product) {
    SettingsStore& store = prefs();
    movedSingleList(store);
    auto [changed, line] = requireLine(storedEntry(store, orderId), orderId, product.id);
    changed.products.removeAt(line);
    writeEntries(store, {changed});
}

namespace {

bool sameNote(const ProductModel& line, const ProductModel& sent) {
    return line.noteForProcessOrder.value_or(QString()) == sent.noteForProcessOrder.value_or(QString());
}

// The lines left once the sent units are taken out: the units sent leave the lines of their dish, those with the
// note they were sent with first, then the others (a note edited since does not keep them); a line raised since
// keeps the rest, and dishes added since stay whole.
QList<ProductModel> withoutSentUnits(QList<ProductModel> lines, const QList<ProductModel>& sent) {
    for (const ProductModel& gone : sent) {
        qint64 units = gone.numberSelecting;
        for (const bool noteMatters : {true, false}) {
            for (ProductModel& line : lines) {
                if (units <= 0)
                    break;
                if (line.id != gone.id || (noteMatters && !sameNote(line, gone)))
                    continue;
                const qint64 taken = std::min(units, line.numberSelecting);
                line.numberSelecting -= taken;
                units -= taken;
            }
        }
    }
    lines.removeIf([](const ProductModel& line) { return line.numberSelecting <= 0; });
    return lines;
}

// The changes that remove the order's selection and its place in the list of orders; none when it has neither.
QList<SettingsStore::TextChange> selectionRemoval(SettingsStore& store, qint64 orderId) {
    movedSingleList(store);
    QList<qint64> orders = storedOrders(store);
    const QString key = settings::productsSelectingOf(orderId);
    if (!orders.removeOne(orderId) && !store.contains(key))
        return {};
    return {{key, std::nullopt}, {settings::productsSelectingOrders.key, encodeOrders(orders)}};
}

// Writes the changes in one transaction, forgetting the order's parsed selection.
void writeRemoval(SettingsStore& store, qint64 orderId, const QList<SettingsStore::TextChange>& changes) {
    if (changes.isEmpty())
        return;
    store.writeTexts(changes);
    parsedEntries().remove(settings::productsSelectingOf(orderId));
}

} // namespace

void LocalStorage::deleteOrder(qint64 orderId) {
    SettingsStore& store = prefs();
    writeRemoval(store, orderId, selectionRemoval(store, orderId));
}

void LocalStorage::settleSentSelection(qint64 orderId, QList<ProductModel> sent, QList<PendingWrite> alsoWrite) {
    SettingsStore& store = prefs();
    movedSingleList(store);
    std::optional<ProductSelectingModel> entry = storedEntry(store, orderId);
    if (entry)
        entry->products = withoutSentUnits(entry->products, sent);
    const bool kept = entry && !entry->products.isEmpty();
    QList<SettingsStore::TextChange> changes = kept ? entryWrites(store, {*entry}) : selectionRemoval(store, orderId);
    if (!sent.isEmpty())
        changes.append(checkFoodsAfterSend(orderId, sent));
    for (PendingWrite& write : alsoWrite)
        changes.append({std::move(write.key), std::move(write.utf8)});
    writeRemoval(store, orderId, changes);
}

std::optional<QByteArray> LocalStorage::pendingChangeText(const QString& key) {
    return prefs().utf8Text(key);
}

QStringList LocalStorage::pendingChangeKeys(const QString& prefix) {
    return prefs().keysStartingWith(prefix);
}

void LocalStorage::writePendingChanges(const QList<PendingWrite>& writes) {
    QList<SettingsStore::TextChange> changes;
    for (const PendingWrite& write : writes)
        changes.append({write.key, write.utf8});
    prefs().writeTexts(changes);
}

QString LocalStorage::keptScope(KeptScope scope) {
    QString server;
    try {
        server = getApiUrl();
    } catch (...) {
        // An address that cannot be read is a scope of its own.
    }
    QString named = server;
    if (scope == KeptScope::person)
        named += QLatin1Char('\n') + QString::number(storedUserId().value_or(-1));
    const QByteArray digest = QCryptographicHash::hash(named.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(kPendingScopeLength));
}

QString LocalStorage::pendingChangeScope() {
    return keptScope(KeptScope::person);
}

namespace {

// Whether the kitchen send recorded under the key arrived and its units already left the selection; a record
// that does not read has not.
bool sendLeftSelection(const SettingsStore& store, const QString& key) {
    Json stored;
    try {
        stored = parseJson(store.utf8Text(key).value_or(QByteArray()));
    } catch (const RecordError&) {
        return false;
    }
    if (!stored.is_object())
        return false;
    const auto arrived = stored.find("arrived");
    const auto change = stored.find("change");
    if (arrived == stored.end() || !arrived->is_boolean() || !arrived->get<bool>() || change == stored.end() ||
        !change->is_object())
        return false;
    const auto settled = change->find("selection_settled");
    return settled != change->end() && settled->is_boolean() && settled->get<bool>();
}

// The orders whose selection a kitchen send still needs: one pending on this server and account, or where an
// earlier version kept it. Its units leave the selection only when it settles.
QSet<qint64> ordersAwaitingSend(const SettingsStore& store) {
    const QString& kind = settings::pendingKitchenSendKind;
    const QStringList prefixes{settings::pendingChangeIn(LocalStorage::pendingChangeScope(), kind, QString()),
                               settings::pendingChangeOf(kind, QString()), settings::pendingKitchenSendPrefix};
    QSet<qint64> orders;
    for (const QString& prefix : prefixes) {
        for (const QString& key : store.keysStartingWith(prefix)) {
            bool number = false;
            const qint64 orderId = key.mid(prefix.size()).toLongLong(&number);
            if (number && !sendLeftSelection(store, key))
                orders.insert(orderId);
        }
    }
    return orders;
}

} // namespace

void LocalStorage::forgetProductsSelecting() {
    SettingsStore& store = prefs();
    try {
        movedSingleList(store);
    } catch (const RecordError&) {
        // A single list that does not read is forgotten below with the rest.
    }
    const QSet<qint64> kept = ordersAwaitingSend(store);
    QList<SettingsStore::TextChange> changes;
    QList<qint64> keptOrders;
    // Forgotten even when the list of orders does not read: the selections are not to be kept.
    for (const qint64 orderId : readableOrders(store)) {
        if (kept.contains(orderId))
            keptOrders.append(orderId);
        else
            changes.append({settings::productsSelectingOf(orderId), std::nullopt});
    }
    // A selection that a pending send needs stays listed even when the list did not read.
    for (const qint64 orderId : kept) {
        if (!keptOrders.contains(orderId) && store.contains(settings::productsSelectingOf(orderId)))
            keptOrders.append(orderId);
    }
    changes.append({settings::productsSelectingOrders.key, encodeOrders(keptOrders)});
    changes.append({settings::productsSelecting.key, std::nullopt});
    store.writeTexts(changes);
    parsedEntries().clear();
}

void LocalStorage::updateProductSelectingReloadMenu(QList<ProductModel> products) {
    try {
        SettingsStore& store = prefs();
        movedSingleList(store);
        const QList<qint64> orders = storedOrders(store);
        if (orders.isEmpty())
            return;
        QHash<qint64, const ProductModel*> menu;
        for (const auto& product : std::as_const(products))
            if (!menu.contains(product.id))
                menu.insert(product.id, &product);
        QList<ProductSelectingModel> changed;
        for (const qint64 orderId : orders) {
            const std::optional<ProductSelectingModel> entry = storedEntry(store, orderId);
            if (!entry)
                continue;
            QList<ProductModel> lines = entry->products;
            for (const auto& stored : entry->products) {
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
            if (lines != entry->products)
                changed.append(ProductSelectingModel{orderId, std::move(lines)});
        }
        if (!changed.isEmpty())
            writeEntries(store, changed);
    } catch (const std::exception&) {
        AppException failure;
        failure.messageError = S::current().error_reload_menu_check_product_selecting();
        throw failure;
    }
}
