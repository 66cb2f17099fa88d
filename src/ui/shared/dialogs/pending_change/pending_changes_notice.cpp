#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/text/date_time_utils.h"
#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "ui/kit/navigator.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The name staff read for each kind of record; a kind not listed is shown as stored.
QString kindText(const QString& kind) {
    using Text = QString (S::*)() const;
    static const std::pair<QLatin1String, Text> kinds[] = {
        {QLatin1String("kitchen_send"), &S::pending_kitchen_send},
        {QLatin1String("dish cancellation"), &S::pending_dish_cancellation},
        {QLatin1String("bill"), &S::pending_bill},
        {QLatin1String("new_order"), &S::createNewOrder},
        {QLatin1String("order_change"), &S::pending_order_change},
        {QLatin1String("online_decision"), &S::pending_online_decision},
        {QLatin1String("customer creation"), &S::createNewCustomers},
        {QLatin1String("coupon release"), &S::deleteDiscountCode},
        {QLatin1String("reported payment"), &S::pending_reported_payment},
        {QLatin1String("payment link"), &S::pending_payment_link},
        {QLatin1String("unreleased coupons"), &S::pending_unreleased_coupons},
    };
    for (const auto& [name, text] : kinds)
        if (kind == name)
            return (S::current().*text)();
    return kind;
}

// The record as its kind's model; none when it does not read as one.
template <typename Record>
std::optional<Record> recordOf(const PendingChangeEntry& entry) {
    if (!entry.change.is_object())
        return std::nullopt;
    try {
        return recordFromJson<Record>(entry.change);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("A pending %1 was not read for the list").arg(entry.kind),
                   std::current_exception());
        return std::nullopt;
    }
}

// The order a record of this subject is about, as the questions name it.
QString orderOf(const QString& subject, const PendingChangeNaming& naming) {
    bool isId = false;
    const qint64 id = subject.toLongLong(&isId);
    if (!isId)
        return QStringLiteral("#") + subject;
    if (naming.order && naming.order->id == id)
        return naming.order->getNameView();
    return orderNamedById(id);
}

// What the record does and what it is about, as its question names it.
QString entryName(const PendingChangeEntry& entry, const PendingChangeNaming& naming) {
    if (entry.kind == QLatin1String("order_change")) {
        return pendingChangeName(orderChangeName(recordOf<PendingOrderChange>(entry), naming.tables),
                                 orderOf(entry.subject, naming));
    }
    if (entry.kind == QLatin1String("new_order")) {
        const std::optional<PendingOrderChange> change = recordOf<PendingOrderChange>(entry);
        QList<qint64> tables;
        for (const QString& id : entry.subject.split(QLatin1Char(','), Qt::SkipEmptyParts))
            tables << id.toLongLong();
        return pendingChangeName(S::current().createNewOrder(),
                                 pendingTableNames(change ? change->tables : tables, naming.tables));
    }
    if (entry.kind == QLatin1String("online_decision")) {
        if (const std::optional<PendingOnlineDecision> decision = recordOf<PendingOnlineDecision>(entry))
            return pendingChangeName(onlineDecisionName(*decision),
                                     orderOf(QString::number(decision->orderId), naming));
        return kindText(entry.kind) + QStringLiteral(" #") + entry.subject;
    }
    // The kinds kept by order; the others name their own subject.
    static const QLatin1String byOrder[] = {
        QLatin1String("kitchen_send"),     QLatin1String("dish cancellation"), QLatin1String("bill"),
        QLatin1String("reported payment"), QLatin1String("payment link"),      QLatin1String("unreleased coupons"),
    };
    if (std::find(std::begin(byOrder), std::end(byOrder), entry.kind) != std::end(byOrder))
        return pendingChangeName(kindText(entry.kind), orderOf(entry.subject, naming));
    return kindText(entry.kind) + QStringLiteral(" #") + entry.subject;
}

QString entryLine(const PendingChangeEntry& entry, const PendingChangeNaming& naming) {
    const QString time =
        entry.since ? DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), entry.since) : QStringLiteral("?");
    return S::current().pending_change_line(entryName(entry, naming), time);
}

} // namespace

PendingChangeNaming pendingChangeNamingOf(ProviderContainer& container) {
    const OrderSelectionState& selection = container.read(orderSelectionProvider)->state();
    return {.order = selection.orderSelect, .tables = selection.tables};
}

QString pendingChangesNotice(const PendingChangeNaming& naming) {
    QList<PendingChangeEntry> entries;
    QList<qint64> keptSelections;
    try {
        entries = pendingChangesHere();
        keptSelections = LocalStorage::keptSelectionOrders();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending changes were not listed"), std::current_exception());
        return {};
    }
    if (entries.isEmpty() && keptSelections.isEmpty())
        return {};
    // The server's records (the guest's payment, the bill) are asked of any account on it; so are an earlier
    // version's records of no server nor account, which every account finds (the checkout asks about such a payment
    // whoever is signed in).
    QStringList lines;
    QStringList serverLines;
    for (const PendingChangeEntry& entry : entries)
        (entry.scope == PendingScope::person ? lines : serverLines) << entryLine(entry, naming);
    // The dishes those changes still need stay on the device with them.
    for (const qint64 orderId : keptSelections)
        lines << S::current().pending_kept_selection(QString::number(orderId));
    QStringList parts;
    if (!lines.isEmpty())
        parts << S::current().pending_changes_kept(lines.join(QLatin1Char('\n')));
    if (!serverLines.isEmpty())
        parts << S::current().pending_server_changes_kept(serverLines.join(QLatin1Char('\n')));
    return parts.join(QStringLiteral("\n\n"));
}

QString withPendingChangesNotice(const QString& message, const PendingChangeNaming& naming) {
    const QString notice = pendingChangesNotice(naming);
    return notice.isEmpty() ? message : message + QStringLiteral("\n\n") + notice;
}

QCoro::Task<bool> confirmLeavingPendingChanges(QWidget* context, QString title) {
    const QString notice = pendingChangesNotice(pendingChangeNamingOf(Navigator::of(context)->container()));
    if (notice.isEmpty())
        co_return true;
    auto asking = showConfirmAction(context, notice, {.destructive = true, .title = title});
    const std::optional<bool> agreed = co_await std::move(asking);
    co_return agreed.value_or(false);
}
