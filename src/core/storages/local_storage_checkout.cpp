#include "core/storages/local_storage.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/checkout_aids.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_lists.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

// Per-order checkout aids and the offline snapshots. Every operation reads the whole key, changes the
// list and writes it back without pausing. The aids and the snapshots are the orders' of one server: each is read,
// written and removed under the server's scope (keptScope(KeptScope::server)) alone, so order 15 of one server never
// shows nor drops what another server's order 15 left. What earlier versions kept of an aid or of the snapshots for
// any server is moved into the scope current at its first read, as the selections are.

namespace {

constexpr qint64 kMicrosPerHour = 3'600'000'000LL;
constexpr qint64 kSnapshotMaxAgeHours = 24;
constexpr qsizetype kSnapshotMaxCount = 30;

void toggleCheckFood(QList<CheckFoodModel>& marks, qint64 orderId, qint64 productId, bool fromProcessOrder) {
    const auto found = std::find_if(marks.begin(), marks.end(), [&](const CheckFoodModel& mark) {
        return mark.orderId == orderId && mark.productId == productId;
    });
    if (found != marks.end())
        marks.erase(found);
    else if (!fromProcessOrder)
        marks.append(CheckFoodModel{orderId, productId});
}

QString serverScope() {
    return LocalStorage::keptScope(LocalStorage::KeptScope::server);
}

// The aid's JSON list on the server of the scope, one per key.
template <class T>
StoredJsonList<T>& aidList(const QString& aid, const QString& scope) {
    static std::map<QString, StoredJsonList<T>> lists;
    const QString key = settings::checkoutAidIn(aid, scope);
    return lists.try_emplace(key, key).first->second;
}

// What an earlier version kept of the aid for any server (the photos as a list of texts, the others as one JSON
// list); none when it kept nothing. An element that does not read is left out; a list that does not read fails.
template <class T>
std::optional<QList<T>> earlierAid(const SettingsStore& store, const QString& aid) {
    if (!store.contains(aid))
        return std::nullopt;
    if (const std::optional<QStringList> texts = store.textList(aid))
        return readRecordTexts<T>(*texts);
    const std::optional<QByteArray> text = store.utf8Text(aid);
    const Json array = text ? parseJson(*text) : Json();
    if (!array.is_array())
        throwTypeError(array, "List<dynamic>");
    QList<T> records;
    for (const Json& element : array) {
        try {
            records.append(ValueCodec<T>::read(element, nullptr));
        } catch (const std::exception&) {
        }
    }
    return records;
}

// Moves what an earlier version kept of the aid into the scope, in one transaction, by the selections' rule: the
// records of an order the scope holds none of follow the scope's own, and of an order it holds the scope's win. A
// list that does not read fails and stays for the next try.
template <class T>
void moveEarlierAid(SettingsStore& store, const QString& aid, const QString& scope) {
    std::optional<QList<T>> earlier = earlierAid<T>(store, aid);
    if (!earlier)
        return;
    StoredJsonList<T>& list = aidList<T>(aid, scope);
    QList<T> records = list.read(store);
    QSet<qint64> held;
    for (const T& record : std::as_const(records))
        held.insert(record.orderId);
    for (T& record : *earlier) {
        if (!held.contains(record.orderId))
            records.append(std::move(record));
    }
    store.writeTexts({list.change(records), {aid, std::nullopt}});
}

// The aid's list on this server, what earlier versions kept of it moved in first.
template <class T>
StoredJsonList<T>& serverAid(SettingsStore& store, const QString& aid) {
    const QString scope = serverScope();
    moveEarlierAid<T>(store, aid, scope);
    return aidList<T>(aid, scope);
}

template <class T>
void removeFirstOfOrder(QList<T>& list, qint64 orderId) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.orderId == orderId; });
    if (found != list.end())
        list.erase(found);
}

template <class T>
void removeAllOfOrder(QList<T>& list, qint64 orderId) {
    list.removeIf([&](const T& entry) { return entry.orderId == orderId; });
}

// The offline snapshots of the orders of the scope's server: a list of texts that each hold one JSON object.
QString snapshotsKey(const QString& scope) {
    return settings::checkoutAidIn(settings::orderOffline.key, scope);
}

// The texts kept under the key: none when it holds another kind of value.
std::optional<QStringList> snapshotTexts(const SettingsStore& store, const QString& key) {
    if (!store.contains(key))
        return QStringList();
    return store.textList(key);
}

// Moves the snapshots an earlier version kept for any server into the scope by the aids' rule: those of an order the
// scope holds none of follow its own, of an order it holds its own win. The scope's list is written before the
// earlier key goes, so that a failure in between moves nothing twice. Kept lists that are not lists of texts fail
// and stay.
void moveEarlierSnapshots(SettingsStore& store, const QString& scope) {
    const QString& earlierKey = settings::orderOffline.key;
    if (!store.contains(earlierKey))
        return;
    const std::optional<QStringList> earlier = store.textList(earlierKey);
    const QString key = snapshotsKey(scope);
    std::optional<QStringList> texts = snapshotTexts(store, key);
    if (!earlier || !texts)
        throw StorageError("The offline snapshots are not a list of texts");
    QSet<qint64> held;
    for (const OrderOffline& snapshot : readRecordTexts<OrderOffline>(*texts))
        held.insert(snapshot.order.id);
    for (const QString& text : *earlier) {
        const QList<OrderOffline> read = readRecordTexts<OrderOffline>({text});
        if (!read.isEmpty() && !held.contains(read.first().order.id))
            texts->append(text);
    }
    store.set(key, *texts);
    store.remove(earlierKey);
}

// The same for this server; a list that does not move is logged and left for the next try.
void moveEarlierSnapshotsLogged(SettingsStore& store) {
    try {
        moveEarlierSnapshots(store, serverScope());
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The offline snapshots of an earlier version were not moved"),
                   std::current_exception());
    }
}

} // namespace

void moveEarlierCheckoutAids(SettingsStore& store) {
    const QString scope = serverScope();
    const auto moving = [](const std::function<void()>& move) {
        try {
            move();
        } catch (const std::exception&) {
            logFailure(lcCore, QStringLiteral("A checkout aid of an earlier version was not moved"),
                       std::current_exception());
        }
    };
    moving([&] { moveEarlierAid<CheckFoodModel>(store, settings::checkFood.key, scope); });
    moving([&] { moveEarlierAid<ImageOrderLocal>(store, settings::imageOrder.key, scope); });
    moving([&] { moveEarlierAid<CustomerRatingSaveLocal>(store, settings::customerRatingByOrder.key, scope); });
    moving([&] { moveEarlierAid<OrderTimeModel>(store, settings::orderTime.key, scope); });
    moving([&] { moveEarlierAid<InfoPolicyCheckoutModel>(store, settings::policyForCheckout.key, scope); });
    moving([&] { moveEarlierSnapshots(store, scope); });
}

void clearOfflineSnapshots(SettingsStore& store) {
    store.set(snapshotsKey(serverScope()), QStringList());
    if (store.contains(settings::orderOffline.key))
        store.remove(settings::orderOffline.key);
}

void clearCheckoutAid(SettingsStore& store, const QString& aid) {
    QList<SettingsStore::TextChange> changes{{settings::checkoutAidIn(aid, serverScope()), QByteArrayLiteral("[]")}};
    if (store.contains(aid))
        changes.append({aid, std::nullopt});
    store.writeTexts(changes);
}

QList<ImageOrderLocal> billPhotosOfThisServer(const SettingsStore& store) {
    const QString& aid = settings::imageOrder.key;
    QList<ImageOrderLocal> photos;
    try {
        photos = aidList<ImageOrderLocal>(aid, serverScope()).read(store);
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos of the orders are not read"), std::current_exception());
    }
    try {
        photos += earlierAid<ImageOrderLocal>(store, aid).value_or(QList<ImageOrderLocal>());
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos an earlier version kept are not read"),
                   std::current_exception());
    }
    return photos;
}

QList<CheckFoodModel> LocalStorage::getCheckFoods() {
    SettingsStore& store = prefs();
    return serverAid<CheckFoodModel>(store, settings::checkFood.key).read(store);
}

QString LocalStorage::checkFoodsKey() {
    return settings::checkoutAidIn(settings::checkFood.key, serverScope());
}

void LocalStorage::updateCheckFoods(qint64 orderId, qint64 productId, bool fromProcessOrder) {
    SettingsStore& store = prefs();
    StoredJsonList<CheckFoodModel>& list = serverAid<CheckFoodModel>(store, settings::checkFood.key);
    auto marks = list.read(store);
    toggleCheckFood(marks, orderId, productId, fromProcessOrder);
    list.write(store, marks);
}

void LocalStorage::updateCheckFoodForProducts(qint64 orderId, QList<ProductModel> products) {
    if (products.isEmpty())
        return;
    SettingsStore& store = prefs();
    StoredJsonList<CheckFoodModel>& list = serverAid<CheckFoodModel>(store, settings::checkFood.key);
    auto marks = list.read(store);
    for (const auto& product : products)
        toggleCheckFood(marks, orderId, product.id, true);
    list.write(store, marks);
}

SettingsStore::TextChange checkFoodsAfterSend(SettingsStore& store, qint64 orderId,
                                              const QList<ProductModel>& products) {
    StoredJsonList<CheckFoodModel>& list = serverAid<CheckFoodModel>(store, settings::checkFood.key);
    auto marks = list.read(store);
    for (const auto& product : products)
        toggleCheckFood(marks, orderId, product.id, true);
    return list.change(marks);
}

void LocalStorage::deleteCheckFoodByOrder(qint64 orderId) {
    SettingsStore& store = prefs();
    StoredJsonList<CheckFoodModel>& list = serverAid<CheckFoodModel>(store, settings::checkFood.key);
    auto marks = list.read(store);
    removeAllOfOrder(marks, orderId);
    list.write(store, marks);
}

QList<ImageOrderLocal> LocalStorage::getAllImageOrder() {
    try {
        SettingsStore& store = prefs();
        return serverAid<ImageOrderLocal>(store, settings::imageOrder.key).read(store);
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos of the orders are not read"), std::current_exception());
        return {};
    }
}

QList<ImageNoteLocal> LocalStorage::getImageByOrder(qint64 orderId) {
    for (const auto& entry : getAllImageOrder()) {
        if (entry.orderId == orderId)
            return entry.images;
    }
    return {};
}

void LocalStorage::updateImageByOrder(qint64 orderId, QList<ImageNoteLocal> images) {
    try {
        SettingsStore& store = prefs();
        StoredJsonList<ImageOrderLocal>& list = serverAid<ImageOrderLocal>(store, settings::imageOrder.key);
        auto entries = list.read(store);
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const ImageOrderLocal& entry) { return entry.orderId == orderId; });
        if (found == entries.end())
            entries.append(ImageOrderLocal{orderId, images});
        else
            found->images = images;
        list.write(store, entries);
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos of an order are not stored"), std::current_exception());
    }
}

void LocalStorage::deleteImageByOrder(qint64 orderId) {
    try {
        SettingsStore& store = prefs();
        StoredJsonList<ImageOrderLocal>& list = serverAid<ImageOrderLocal>(store, settings::imageOrder.key);
        auto entries = list.read(store);
        removeAllOfOrder(entries, orderId);
        list.write(store, entries);
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos of an order are not removed"), std::current_exception());
    }
}

QList<CustomerRatingSaveLocal> LocalStorage::getCustomerRatingSave() {
    SettingsStore& store = prefs();
    return serverAid<CustomerRatingSaveLocal>(store, settings::customerRatingByOrder.key).read(store);
}

QList<OrderTimeModel> LocalStorage::getOrderTimes() {
    SettingsStore& store = prefs();
    return serverAid<OrderTimeModel>(store, settings::orderTime.key).read(store);
}

QList<InfoPolicyCheckoutModel> LocalStorage::getPolicyCheckout() {
    SettingsStore& store = prefs();
    return serverAid<InfoPolicyCheckoutModel>(store, settings::policyForCheckout.key).read(store);
}

void LocalStorage::deleteCustomerRating(qint64 orderId) {
    SettingsStore& store = prefs();
    StoredJsonList<CustomerRatingSaveLocal>& list =
        serverAid<CustomerRatingSaveLocal>(store, settings::customerRatingByOrder.key);
    auto ratings = list.read(store);
    removeAllOfOrder(ratings, orderId);
    list.write(store, ratings);
}

void LocalStorage::deleteOrderTime(qint64 orderId) {
    SettingsStore& store = prefs();
    StoredJsonList<OrderTimeModel>& list = serverAid<OrderTimeModel>(store, settings::orderTime.key);
    auto times = list.read(store);
    removeFirstOfOrder(times, orderId);
    list.write(store, times);
}

void LocalStorage::deletePolicy(qint64 orderId) {
    SettingsStore& store = prefs();
    StoredJsonList<InfoPolicyCheckoutModel>& list =
        serverAid<InfoPolicyCheckoutModel>(store, settings::policyForCheckout.key);
    auto policies = list.read(store);
    removeFirstOfOrder(policies, orderId);
    list.write(store, policies);
}

QString LocalStorage::orderOfflineKey() {
    return snapshotsKey(serverScope());
}

QList<OrderOffline> LocalStorage::getOrderOffline() {
    try {
        SettingsStore& store = prefs();
        moveEarlierSnapshotsLogged(store);
        return readRecordTexts<OrderOffline>(snapshotTexts(store, orderOfflineKey()).value_or(QStringList()));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The offline order snapshots are not read"), std::current_exception());
        return {};
    }
}

void LocalStorage::updateOrderOffline(OrderOffline snapshot, std::optional<QString> scope) {
    try {
        SettingsStore& store = prefs();
        moveEarlierSnapshotsLogged(store);
        const QString key = snapshotsKey(scope.value_or(serverScope()));
        const auto texts = snapshotTexts(store, key);
        if (!texts)
            return;
        auto snapshots = readRecordTexts<OrderOffline>(*texts);
        const qint64 now = snapshot.lastUpdate.microsecondsSinceEpoch();
        snapshots.removeIf([&](const OrderOffline& kept) {
            return (now - kept.lastUpdate.microsecondsSinceEpoch()) / kMicrosPerHour >= kSnapshotMaxAgeHours;
        });
        const auto found = std::find_if(snapshots.begin(), snapshots.end(),
                                        [&](const OrderOffline& kept) { return kept.order.id == snapshot.order.id; });
        if (found == snapshots.end())
            snapshots.append(std::move(snapshot));
        else
            *found = std::move(snapshot);
        std::stable_sort(snapshots.begin(), snapshots.end(),
                         [](const OrderOffline& a, const OrderOffline& b) { return a.lastUpdate > b.lastUpdate; });
        if (snapshots.size() > kSnapshotMaxCount)
            snapshots.resize(kSnapshotMaxCount);
        store.set(key, writeRecordTexts(snapshots));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The offline order snapshot is not stored"), std::current_exception());
    }
}
