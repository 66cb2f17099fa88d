#include "core/storages/local_storage.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/check_food_marks.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_lists.h"

#include <algorithm>

// Per-order checkout aids and the offline snapshots. Every operation reads the whole key, changes the
// list and writes it back without pausing.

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

// One stored JSON list per record type.
template <class T>
StoredJsonList<T>& storedList(const Setting<QString>& setting) {
    static StoredJsonList<T> list(setting.key);
    return list;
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

} // namespace

QList<CheckFoodModel> LocalStorage::getCheckFoods() {
    return storedList<CheckFoodModel>(settings::checkFood).read(prefs());
}

void LocalStorage::updateCheckFoods(qint64 orderId, qint64 productId, bool fromProcessOrder) {
    auto marks = getCheckFoods();
    toggleCheckFood(marks, orderId, productId, fromProcessOrder);
    storedList<CheckFoodModel>(settings::checkFood).write(prefs(), marks);
}

void LocalStorage::updateCheckFoodForProducts(qint64 orderId, QList<ProductModel> products) {
    if (products.isEmpty())
        return;
    auto marks = getCheckFoods();
    for (const auto& product : products)
        toggleCheckFood(marks, orderId, product.id, true);
    storedList<CheckFoodModel>(settings::checkFood).write(prefs(), marks);
}

SettingsStore::TextChange checkFoodsAfterSend(qint64 orderId, const QList<ProductModel>& products) {
    auto marks = LocalStorage::getCheckFoods();
    for (const auto& product : products)
        toggleCheckFood(marks, orderId, product.id, true);
    return storedList<CheckFoodModel>(settings::checkFood).change(marks);
}

void LocalStorage::deleteCheckFoodByOrder(qint64 orderId) {
    auto marks = getCheckFoods();
    removeAllOfOrder(marks, orderId);
    storedList<CheckFoodModel>(settings::checkFood).write(prefs(), marks);
}

std::optional<QStringList> LocalStorage::readTextList(const Setting<QStringList>& setting) {
    if (!prefs().contains(setting.key))
        return QStringList();
    return prefs().textList(setting.key);
}

QList<ImageOrderLocal> LocalStorage::getAllImageOrder() {
    try {
        return readRecordTexts<ImageOrderLocal>(readTextList(settings::imageOrder).value_or(QStringList()));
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
        const auto texts = readTextList(settings::imageOrder);
        if (!texts)
            return;
        auto entries = readRecordTexts<ImageOrderLocal>(*texts);
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const ImageOrderLocal& entry) { return entry.orderId == orderId; });
        if (found == entries.end())
            entries.append(ImageOrderLocal{orderId, images});
        else
            found->images = images;
        prefs().set(settings::imageOrder, writeRecordTexts(entries));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos of an order are not stored"), std::current_exception());
    }
}

void LocalStorage::deleteImageByOrder(qint64 orderId) {
    try {
        const auto texts = readTextList(settings::imageOrder);
        if (!texts)
            return;
        auto entries = readRecordTexts<ImageOrderLocal>(*texts);
        removeAllOfOrder(entries, orderId);
        prefs().set(settings::imageOrder, writeRecordTexts(entries));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The bill photos of an order are not removed"), std::current_exception());
    }
}

QList<CustomerRatingSaveLocal> LocalStorage::getCustomerRatingSave() {
    return storedList<CustomerRatingSaveLocal>(settings::customerRatingByOrder).read(prefs());
}

QList<OrderTimeModel> LocalStorage::getOrderTimes() {
    return storedList<OrderTimeModel>(settings::orderTime).read(prefs());
}

QList<InfoPolicyCheckoutModel> LocalStorage::getPolicyCheckout() {
    return storedList<InfoPolicyCheckoutModel>(settings::policyForCheckout).read(prefs());
}

void LocalStorage::deleteCustomerRating(qint64 orderId) {
    auto ratings = getCustomerRatingSave();
    removeAllOfOrder(ratings, orderId);
    storedList<CustomerRatingSaveLocal>(settings::customerRatingByOrder).write(prefs(), ratings);
}

void LocalStorage::deleteOrderTime(qint64 orderId) {
    auto times = getOrderTimes();
    removeFirstOfOrder(times, orderId);
    storedList<OrderTimeModel>(settings::orderTime).write(prefs(), times);
}

void LocalStorage::deletePolicy(qint64 orderId) {
    auto policies = getPolicyCheckout();
    removeFirstOfOrder(policies, orderId);
    storedList<InfoPolicyCheckoutModel>(settings::policyForCheckout).write(prefs(), policies);
}

QList<OrderOffline> LocalStorage::getOrderOffline() {
    try {
        return readRecordTexts<OrderOffline>(readTextList(settings::orderOffline).value_or(QStringList()));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The offline order snapshots are not read"), std::current_exception());
        return {};
    }
}

void LocalStorage::updateOrderOffline(OrderOffline snapshot) {
    try {
        const auto texts = readTextList(settings::orderOffline);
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
        prefs().set(settings::orderOffline, writeRecordTexts(snapshots));
    } catch (const std::exception&) {
        logFailure(lcCore, QStringLiteral("The offline order snapshot is not stored"), std::current_exception());
    }
}
