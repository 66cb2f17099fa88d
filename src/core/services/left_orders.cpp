/*
 * Compares the records the settings store keeps per order with the open orders a read returned,
 * and acts on the orders missing there. beforeRead takes a snapshot of the scopes and two id lists
 * before the request; afterRead hands missing posted orders to BillPost::orderLeft and stores the
 * missing recorded ones as a JSON array under one key. left reads that array back in the form
 * isOfLeftOrder takes. Because the snapshot comes first, a record made while the read was under
 * way is not judged by a list that may predate it.
 */
#include "core/services/left_orders.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "core/changes/kept_payment.h"
#include "core/changes/posted_bills.h"
#include "core/services/bill_post.h"
#include "core/storages/settings.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

QString leftKey() {
    return settings::ordersLeftIn(LocalStorage::keptScope(LocalStorage::KeptScope::server));
}

std::optional<qint64> leftOrderOf(const PendingChangeEntry& entry) {
    // An earlier version's record of no server nor account has its own question.
    if (!entry.scope || !left_orders::orderKinds().contains(entry.kind))
        return std::nullopt;
    bool isId = false;
    const qint64 id = entry.subject.toLongLong(&isId);
    return isId ? std::optional(id) : std::nullopt;
}

// A QSet iterates in no fixed order; sorting makes the same ids give the same JSON text, which
// writeLeft relies on when it compares.
QList<qint64> sortedOrderIds(const QSet<qint64>& ids) {
    QList<qint64> list = ids.values();
    std::sort(list.begin(), list.end());
    return list;
}

void writeLeft(const QList<qint64>& orders) {
    // No orders stay nullopt rather than "[]", so an empty result equals a key that holds nothing
    // and causes no write.
    std::optional<QByteArray> text;
    if (!orders.isEmpty()) {
        Json ids = Json::array();
        for (const qint64 id : orders)
            ids.push_back(id);
        text = dumpJson(ids).toUtf8();
    }
    // Written only when it changes: the open orders are read again at every change of the restaurant.
    if (LocalStorage::pendingChangeText(leftKey()) == text)
        return;
    LocalStorage::writePendingChanges({{leftKey(), text}});
}

} // namespace

namespace left_orders {

// leftOrderOf reads a subject as an order id only for these kinds.
const QStringList& orderKinds() {
    static const QStringList kinds{settings::pendingKitchenSendKind, settings::pendingDishCancellationKind,
                                   settings::pendingBillKind,        settings::reportedPaymentKind,
                                   settings::pendingPaymentLinkKind, settings::unreleasedCouponsKind};
    return kinds;
}

ReadStart beforeRead() {
    ReadStart start;
    try {
        start.scopes = LocalStorage::chosenScopes();
        QSet<qint64> posted;
        for (const qint64 id : posted_bills::orders())
            posted.insert(id);
        QSet<qint64> recorded;
        // An order can land in both sets: with an arrived bill and a pending kitchen send, order 7
        // is posted and recorded.
        for (const PendingChangeEntry& entry : pendingChangesHere()) {
            const std::optional<qint64> id = leftOrderOf(entry);
            if (!id)
                continue;
            // A bill that arrived with its clean-up still due is posted.
            if (entry.kind == settings::pendingBillKind && entry.arrived)
                posted.insert(*id);
            else
                recorded.insert(*id);
        }
        start.posted = sortedOrderIds(posted);
        start.recorded = sortedOrderIds(recorded);
        // Set last, so a throw above leaves it false and afterRead does not take half-filled lists
        // for complete ones and clear the marks.
        start.read = true;
    } catch (...) {
        logFailure(lcCore, QStringLiteral("What is kept of the orders was not read"), std::current_exception());
    }
    return start;
}

void afterRead(const ReadStart& start, const QList<OrderModel>& open) {
    if (!start.read)
        return;
    try {
        if (LocalStorage::chosenScopes() != start.scopes)
            return;
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The scopes of a read of the open orders were not read"),
                   std::current_exception());
        return;
    }
    QSet<qint64> openIds;
    for (const OrderModel& order : open)
        openIds.insert(order.id);
    for (const qint64 id : start.posted) {
        if (openIds.contains(id))
            continue;
        // Caught per order, so one failure stops neither the other orders nor the writing of the
        // list below.
        try {
            BillPost::orderLeft(id);
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The posted bill of an order that left was not forgotten"),
                       std::current_exception());
        }
    }
    // Built afresh each time: with 7, 9 and 12 recorded and only 9 open, it becomes 7 and 12, and
    // earlier marks that no longer hold drop out.
    QList<qint64> gone;
    for (const qint64 id : start.recorded) {
        if (!openIds.contains(id))
            gone << id;
    }
    try {
        writeLeft(gone);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The orders that left were not kept"), std::current_exception());
    }
}

QList<qint64> left() {
    // Outside the try, so a store failure reaches the caller, while text that does not parse gives
    // an empty list.
    const std::optional<QByteArray> text = LocalStorage::pendingChangeText(leftKey());
    QList<qint64> ids;
    if (!text)
        return ids;
    Json stored;
    try {
        stored = parseJson(*text);
    } catch (...) {
        // Marks nothing: the records are listed as any other until the next read writes it anew.
        logFailure(lcCore, QStringLiteral("The orders that left were not read"), std::current_exception());
        return ids;
    }
    if (!stored.is_array())
        return ids;
    for (const Json& id : stored) {
        if (id.is_number_integer())
            ids << id.get<qint64>();
    }
    return ids;
}

bool isOfLeftOrder(const PendingChangeEntry& entry, const QList<qint64>& leftOrders) {
    const std::optional<qint64> id = leftOrderOf(entry);
    return id && leftOrders.contains(*id);
}

// The stored list is not touched: the id stays in it until a later afterRead rebuilds it.
void forget(const PendingChangeEntry& entry) {
    qCInfo(lcCore) << "Staff forgot the" << entry.kind << "kept for order" << entry.subject
                   << "which has left the open orders";
    if (entry.kind == kept_payment::kind()) {
        writePendingRecords(kept_payment::removal(entry.subject.toLongLong()));
        return;
    }
    writePendingRecords(
        pendingRecordRemoval(entry.kind, entry.subject, {}, entry.scope.value_or(PendingScope::person)));
}

} // namespace left_orders
