/*
 * Keeps one stored entry per order whose bill is known as posted, keyed by the server scope and
 * the order id. The write and removal functions only build the change for the caller to commit;
 * the lookups read the settings store directly.
 */
#include "core/changes/posted_bills.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "core/storages/settings.h"

namespace {

QString postedKeyOf(qint64 orderId) {
    return settings::postedBillIn(LocalStorage::keptScope(LocalStorage::KeptScope::server), orderId);
}

} // namespace

namespace posted_bills {

std::optional<Posted> find(qint64 orderId) {
    // Read outside the try, so a failure of the store reaches the caller instead of passing for a
    // posted bill.
    const std::optional<QByteArray> text = LocalStorage::pendingChangeText(postedKeyOf(orderId));
    if (!text)
        return std::nullopt;
    try {
        const Json stored = parseJson(*text);
        // A stored JSON null means posted with unknown content, which differs from no entry at
        // all.
        if (stored.is_null())
            return Posted{};
        return Posted{.bill = recordFromJson<PendingBillPost>(stored)};
    } catch (...) {
        // Posted all the same: only what it was is not known.
        logFailure(lcCore, QStringLiteral("A bill kept as posted was not read"), std::current_exception());
        return Posted{};
    }
}

PendingWrite write(qint64 orderId, const std::optional<PendingBillPost>& bill) {
    // Without a bill the text is JSON null, which find() turns into a Posted with no bill.
    return {postedKeyOf(orderId), dumpJson(bill ? recordToJson(*bill) : Json()).toUtf8()};
}

PendingWrite removal(qint64 orderId) {
    return {postedKeyOf(orderId), std::nullopt};
}

QList<qint64> orders() {
    const QString prefix = settings::postedBillsIn(LocalStorage::keptScope(LocalStorage::KeptScope::server));
    QList<qint64> ids;
    for (const QString& key : LocalStorage::pendingChangeKeys(prefix)) {
        bool isId = false;
        const qint64 id = key.mid(prefix.size()).toLongLong(&isId);
        // A key whose rest after the prefix is not a whole number is skipped.
        if (isId)
            ids << id;
    }
    return ids;
}

} // namespace posted_bills
