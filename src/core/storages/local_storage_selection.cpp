#include "core/storages/local_storage.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/record_json_text.h"
#include "core/network/app_exception.h"
#include "core/rules/line_quantity.h"
#include "core/storages/checkout_aids.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_login.h"

#include <QCryptographicHash>

#include <QHash>
#include <QSet>

#include <algorithm>

// The local selection of each order: one line per product id, the first match counting. Each order's
// selection is kept under its own key and the ids of the orders in a list of their own, both under the server and
// account the selection was made on (keptScope(KeptScope::person)), so a change of one order writes that order
// alone and a selection is never shown, sent or dropped under another account or server. Every change is one
// transaction of the store, so a crash leaves the selection before or after the change, never between. Earlier
// versions kept every order's selection in one list, then under keys of no scope; the first operation moves them
// into the scope current then (see movedEarlierSelections).

namespace {

// The length of the digest that names a server and account in the keys of kept things.
constexpr qsizetype kPendingScopeLength = 12;

QByteArray encodeRecord(const ProductSelectingModel& entry) {
    return QByteArray::fromStdString(recordToJsonText(entry));
}

// The orders of a stored list of order ids; a text that is no JSON list fails.
QList<qint64> ordersOfText(const QByteArray& text) {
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

// The orders that have a selection in the scope, in the order their selections were made; a text that is no JSON
// list fails.
QList<qint64> storedOrders(const SettingsStore& store, const QString& scope) {
    return ordersOfText(store.utf8Text(settings::productsSelectingOrdersIn(scope)).value_or(QByteArrayLiteral("[]")));
}

// The same, with none for a list that does not read.
QList<qint64> readableOrders(const SettingsStore& store, const QString& scope) {
    try {
        return storedOrders(store, scope);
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

// The order's selection under the key; none when it has none, or when its text does not read as one (a damaged
// entry never costs the other orders theirs).
std::optional<ProductSelectingModel> entryAt(const SettingsStore& store, const QString& key, qint64 orderId) {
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

std::optional<ProductSelectingModel> storedEntry(const SettingsStore& store, const QString& scope, qint64 orderId) {
    return entryAt(store, settings::productsSelectingIn(scope, orderId), orderId);
}

// The changes that write these selections in the scope, adding their orders to its list of orders when new (or
// always).
QList<SettingsStore::TextChange> entryWrites(const SettingsStore& store, const QString& scope,
                                             const QList<ProductSelectingModel>& entries, bool writeOrders = false) {
    QList<SettingsStore::TextChange> changes;
    QList<qint64> orders = storedOrders(store, scope);
    const qsizetype known = orders.size();
    for (const ProductSelectingModel& entry : entries) {
        changes.append({settings::productsSelectingIn(scope, entry.orderId), encodeRecord(entry)});
        if (!orders.contains(entry.orderId))
            orders.append(entry.orderId);
    }
    if (writeOrders || orders.size() != known)
        changes.append({settings::productsSelectingOrdersIn(scope), encodeOrders(orders)});
    return changes;
}

// Writes the changes in one transaction and keeps the written selections as parsed.
void writeEntries(SettingsStore& store, const QString& scope, const QList<ProductSelectingModel>& entries) {
    const QList<SettingsStore::TextChange> changes = entryWrites(store, scope, entries);
    store.writeTexts(changes);
    for (const ProductSelectingModel& entry : entries) {
        const QString key = settings::productsSelectingIn(scope, entry.orderId);
        parsedEntries().insert(key, ParsedEntry{store.utf8Text(key).value_or(QByteArray()), entry});
    }
}

// The keys of earlier versions' selections of no scope ("products_selecting_key.<order>").
QStringList unscopedEntryKeys(const SettingsStore& store) {
    const QString prefix = settings::productsSelectingOf(0).chopped(1);
    QStringList keys;
    for (const QString& key : store.keysStartingWith(prefix)) {
        bool number = false;
        key.mid(prefix.size()).toLongLong(&number);
        if (number)
            keys.append(key);
    }
    return keys;
}

// Moves what earlier versions kept for any server and account into the scope, in one transaction: the selections
// under keys of no scope, in the order of their list, then those of the single list of still earlier versions (an
// element that does not read as a selection is left out, as the list's readers always did); of two selections of
// one order the first is kept, and one the scope already holds wins. A list that is not a JSON list fails and stays
// for the next try, unless `lenient` (forgetting them): then it is dropped.
void movedEarlierSelections(SettingsStore& store, const QString& scope, bool lenient = false) {
    const std::optional<QByteArray> single = store.utf8Text(settings::productsSelecting.key);
    const std::optional<QByteArray> listed = store.utf8Text(settings::productsSelectingOrders.key);
    if (!single && !listed)
        return;
    QList<qint64> earlierOrders;
    Json array = Json::array();
    try {
        if (listed)
            earlierOrders = ordersOfText(*listed);
    } catch (const RecordError&) {
        if (!lenient)
            throw;
    }
    try {
        if (single)
            array = parseJson(*single);
        if (!array.is_array())
            throwTypeError(array, "List<dynamic>");
    } catch (const RecordError&) {
        if (!lenient)
            throw;
        array = Json::array();
    }
    QSet<qint64> seen;
    for (const qint64 id : readableOrders(store, scope))
        seen.insert(id);
    QList<ProductSelectingModel> moved;
    for (const qint64 orderId : earlierOrders) {
        std::optional<ProductSelectingModel> entry = entryAt(store, settings::productsSelectingOf(orderId), orderId);
        if (!entry || seen.contains(orderId))
            continue;
        seen.insert(orderId);
        moved.append(std::move(*entry));
    }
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
    QList<SettingsStore::TextChange> changes;
    if (lenient) {
        // The scope's own list may not read either: what is moved starts a new one.
        QList<qint64> orders = readableOrders(store, scope);
        for (const ProductSelectingModel& entry : moved) {
            changes.append({settings::productsSelectingIn(scope, entry.orderId), encodeRecord(entry)});
            orders.append(entry.orderId);
        }
        changes.append({settings::productsSelectingOrdersIn(scope), encodeOrders(orders)});
    } else {
        changes = entryWrites(store, scope, moved, !moved.isEmpty());
    }
    const QStringList earlierKeys = unscopedEntryKeys(store);
    for (const QString& key : earlierKeys)
        changes.append({key, std::nullopt});
    changes.append({settings::productsSelectingOrders.key, std::nullopt});
    changes.append({settings::productsSelecting.key, std::nullopt});
    store.writeTexts(changes);
    for (const QString& key : earlierKeys)
        parsedEntries().remove(key);
}

// The scope of the selections made now, their earlier versions' moved into it.
QString selectionScope(SettingsStore& store) {
    const QString scope = LocalStorage::keptScope(LocalStorage::KeptScope::person);
    movedEarlierSelections(store, scope);
    return scope;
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
    const QString scope = selectionScope(store);
    QList<ProductSelectingModel> entries;
    for (const qint64 orderId : storedOrders(store, scope)) {
        if (auto entry = storedEntry(store, scope, orderId))
            entries.append(std::move(*entry));
    }
    return entries;
}

std::optional<ProductSelectingModel> LocalStorage::getProductsSelectingOf(qint64 orderId) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    return storedEntry(store, scope, orderId);
}

QString LocalStorage::productsSelectingKeyOf(qint64 orderId) {
    return settings::productsSelectingIn(keptScope(KeptScope::person), orderId);
}

void LocalStorage::addProductsSelecting(qint64 orderId, ProductModel product) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    writeEntries(store, scope, {addedLine(storedEntry(store, scope, orderId), orderId, std::move(product))});
}

void LocalStorage::updateProductsSelecting(qint64 orderId, ProductModel product, std::optional<QString> note,
                                           std::optional<qint64> quantity) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    std::optional<ProductSelectingModel> entry = storedEntry(store, scope, orderId);
    // A new quantity first makes sure the line is there; the whole change is then written at once.
    if (quantity && (!entry || lineIndex(entry->products, product.id) < 0))
        entry = addedLine(std::move(entry), orderId, product);
    auto [changed, line] = requireLine(entry, orderId, product.id);
    auto& stored = changed.products[line];
    if (quantity)
        stored.numberSelecting = *quantity;
    if (note)
        stored.noteForProcessOrder = note;
    writeEntries(store, scope, {changed});
}

void LocalStorage::removeProductsSelecting(qint64 orderId, ProductModel product) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    auto [changed, line] = requireLine(storedEntry(store, scope, orderId), orderId, product.id);
    auto& stored = changed.products[line];
    if (stored.numberSelecting > 1)
        stored.numberSelecting -= 1;
    writeEntries(store, scope, {changed});
}

void LocalStorage::deleteProductsSelecting(qint64 orderId, ProductModel product) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    auto [changed, line] = requireLine(storedEntry(store, scope, orderId), orderId, product.id);
    changed.products.removeAt(line);
    writeEntries(store, scope, {changed});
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

// The changes that remove the order's selection in the scope and its place in the scope's list of orders; none
// when it has neither.
QList<SettingsStore::TextChange> selectionRemoval(SettingsStore& store, const QString& scope, qint64 orderId) {
    QList<qint64> orders = storedOrders(store, scope);
    const QString key = settings::productsSelectingIn(scope, orderId);
    if (!orders.removeOne(orderId) && !store.contains(key))
        return {};
    return {{key, std::nullopt}, {settings::productsSelectingOrdersIn(scope), encodeOrders(orders)}};
}

// Writes the changes in one transaction, forgetting the order's parsed selection.
void writeRemoval(SettingsStore& store, const QString& scope, qint64 orderId,
                  const QList<SettingsStore::TextChange>& changes) {
    if (changes.isEmpty())
        return;
    store.writeTexts(changes);
    parsedEntries().remove(settings::productsSelectingIn(scope, orderId));
}

} // namespace

void LocalStorage::deleteOrder(qint64 orderId) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    writeRemoval(store, scope, orderId, selectionRemoval(store, scope, orderId));
}

void LocalStorage::settleSentSelection(qint64 orderId, QList<ProductModel> sent, QList<PendingWrite> alsoWrite) {
    SettingsStore& store = prefs();
    const QString scope = selectionScope(store);
    std::optional<ProductSelectingModel> entry = storedEntry(store, scope, orderId);
    if (entry)
        entry->products = withoutSentUnits(entry->products, sent);
    const bool kept = entry && !entry->products.isEmpty();
    QList<SettingsStore::TextChange> changes =
        kept ? entryWrites(store, scope, {*entry}) : selectionRemoval(store, scope, orderId);
    if (!sent.isEmpty())
        changes.append(checkFoodsAfterSend(store, orderId, sent));
    for (PendingWrite& write : alsoWrite)
        changes.append({std::move(write.key), std::move(write.utf8)});
    writeRemoval(store, scope, orderId, changes);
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

namespace {

// The account of the stored login, read without its secrets (the scope is known before they are read); none when
// there is none or it does not read.
std::optional<qint64> loginAccount(const SettingsStore& store) {
    static QString lastText;
    static std::optional<qint64> lastAccount;
    std::optional<QString> text;
    try {
        text = store.get(settings::dataLogin);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    if (*text == lastText)
        return lastAccount;
    std::optional<qint64> account;
    try {
        const LoginResponse login = recordFromJson<LoginResponse>(parseJson(*text));
        if (login.user)
            account = login.user->id;
    } catch (const std::exception&) {
        // A login that does not read names no account.
    }
    lastText = *text;
    lastAccount = account;
    return account;
}

} // namespace

namespace {

// The scopes a ScopePin holds; none when none lives.
std::optional<LocalStorage::KeptScopes>& pinnedScopes() {
    static std::optional<LocalStorage::KeptScopes> pinned;
    return pinned;
}

} // namespace

LocalStorage::ScopePin::ScopePin(const KeptScopes& scopes) : m_previous(pinnedScopes()) {
    pinnedScopes() = scopes;
}

LocalStorage::ScopePin::~ScopePin() {
    pinnedScopes() = m_previous;
}

LocalStorage::KeptScopes LocalStorage::chosenScopes() {
    return {.server = chosenScope(KeptScope::server), .person = chosenScope(KeptScope::person)};
}

QString LocalStorage::keptScope(KeptScope scope) {
    if (const std::optional<KeptScopes>& pinned = pinnedScopes())
        return scope == KeptScope::server ? pinned->server : pinned->person;
    return chosenScope(scope);
}

QString LocalStorage::chosenScope(KeptScope scope) {
    QString server;
    try {
        server = getApiUrl();
    } catch (...) {
        // An address that cannot be read is a scope of its own.
    }
    QString named = server;
    if (scope == KeptScope::person)
        named += QLatin1Char('\n') + QString::number(loginAccount(prefs()).value_or(-1));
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

// The orders whose selection in the scope a kitchen send still needs: one pending on that server and account, or
// where an earlier version kept it. Its units leave the selection only when it settles.
QSet<qint64> ordersAwaitingSend(const SettingsStore& store, const QString& scope) {
    const QString& kind = settings::pendingKitchenSendKind;
    const QStringList prefixes{settings::pendingChangeIn(scope, kind, QString()),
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

void LocalStorage::forgetSelections(const QString& scope) {
    SettingsStore& store = prefs();
    movedEarlierSelections(store, scope, true);
    const QSet<qint64> kept = ordersAwaitingSend(store, scope);
    QList<SettingsStore::TextChange> changes;
    QList<qint64> keptOrders;
    // Forgotten even when the list of orders does not read: the selections are not to be kept.
    for (const qint64 orderId : readableOrders(store, scope)) {
        if (kept.contains(orderId))
            keptOrders.append(orderId);
        else
            changes.append({settings::productsSelectingIn(scope, orderId), std::nullopt});
    }
    // A selection that a pending send needs stays listed even when the list did not read.
    for (const qint64 orderId : kept) {
        if (!keptOrders.contains(orderId) && store.contains(settings::productsSelectingIn(scope, orderId)))
            keptOrders.append(orderId);
    }
    changes.append({settings::productsSelectingOrdersIn(scope), encodeOrders(keptOrders)});
    store.writeTexts(changes);
    parsedEntries().clear();
}

QList<qint64> LocalStorage::keptSelectionOrders() {
    SettingsStore& store = prefs();
    const QString scope = keptScope(KeptScope::person);
    const QSet<qint64> awaiting = ordersAwaitingSend(store, scope);
    QList<qint64> kept;
    for (const qint64 orderId : readableOrders(store, scope)) {
        const std::optional<ProductSelectingModel> entry = storedEntry(store, scope, orderId);
        if (awaiting.contains(orderId) && entry && !entry->products.isEmpty())
            kept.append(orderId);
    }
    return kept;
}

void LocalStorage::moveEarlierSelections() {
    try {
        movedEarlierSelections(prefs(), keptScope(KeptScope::person));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The selections of an earlier version were not moved"),
                   std::current_exception());
    }
}

void LocalStorage::updateProductSelectingReloadMenu(QList<ProductModel> products) {
    try {
        SettingsStore& store = prefs();
        const QString scope = selectionScope(store);
        const QList<qint64> orders = storedOrders(store, scope);
        if (orders.isEmpty())
            return;
        QHash<qint64, const ProductModel*> menu;
        for (const auto& product : std::as_const(products))
            if (!menu.contains(product.id))
                menu.insert(product.id, &product);
        QList<ProductSelectingModel> changed;
        for (const qint64 orderId : orders) {
            const std::optional<ProductSelectingModel> entry = storedEntry(store, scope, orderId);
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
            writeEntries(store, scope, changed);
    } catch (const std::exception&) {
        AppException failure;
        failure.messageError = S::current().error_reload_menu_check_product_selecting();
        throw failure;
    }
}
