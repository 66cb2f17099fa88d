/*
 * Lists the pending records for staff who are about to leave, and lets them drop those whose order
 * has left the open orders. Entries are grouped by that and by their scope, and entryLine words
 * each one through entryName, which chooses by kind and falls back to simpler words when a record
 * cannot be read. Both leaving questions make the offer to forget first and build the notice
 * afterwards from a fresh read, so that what was just forgotten is not listed again. Failures of
 * the store are logged here and do not reach the caller.
 */
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/text/date_time_utils.h"
#include "core/changes/pending_record.h"
#include "core/services/left_orders.h"
#include "core/storages/local_storage.h"
#include "ui/kit/navigator.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"

#include <QPointer>
#include <QStringList>

#include <utility>

namespace {

// The name staff read for each kind of record; a kind not listed is shown as stored.
QString kindText(const QString& kind) {
    using Text = QString (S::*)() const;
    // Holds member functions instead of texts: the table is built once, while the words are
    // fetched from S::current() at each call and so follow the language in use then.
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
    // A change that is not a JSON object gives none without a log entry; an object that fails to
    // convert is logged below. Either way the caller still has the entry's kind and subject to
    // name it by.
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
    // isId turns true only when the whole subject reads as a number. "123" is then compared with
    // the order the session serves and otherwise named by its id, while "A-7" is shown as "#A-7".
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
        // The tables of a readable record win, even when its list is empty. Otherwise they come
        // from the subject, split at the commas, so "4,9" still names tables 4 and 9.
        const std::optional<PendingOrderChange> change = recordOf<PendingOrderChange>(entry);
        QList<qint64> tables;
        for (const QString& id : entry.subject.split(QLatin1Char(','), Qt::SkipEmptyParts))
            tables << id.toLongLong();
        return pendingChangeName(S::current().createNewOrder(),
                                 pendingTableNames(change ? change->tables : tables, naming.tables));
    }
    if (entry.kind == QLatin1String("online_decision")) {
        // The order comes from the decision itself. Without a readable one it is not known whether
        // the request was accepted or refused, so the general name of the kind is shown with the
        // bare subject.
        if (const std::optional<PendingOnlineDecision> decision = recordOf<PendingOnlineDecision>(entry))
            return pendingChangeName(onlineDecisionName(*decision),
                                     orderOf(QString::number(decision->orderId), naming));
        return kindText(entry.kind) + QStringLiteral(" #") + entry.subject;
    }
    // The kinds kept by order; the others name their own subject.
    if (left_orders::orderKinds().contains(entry.kind))
        return pendingChangeName(kindText(entry.kind), orderOf(entry.subject, naming));
    return kindText(entry.kind) + QStringLiteral(" #") + entry.subject;
}

// A record of 5 March at half past two in the afternoon shows "14:30 05/03"; one without a time
// shows "?".
QString entryLine(const PendingChangeEntry& entry, const PendingChangeNaming& naming) {
    const QString time =
        entry.since ? DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), entry.since) : QStringLiteral("?");
    return S::current().pending_change_line(entryName(entry, naming), time);
}

} // namespace

PendingChangeNaming pendingChangeNamingOf(ProviderContainer& container) {
    // The state is only borrowed here, but the result holds copies of the order and the tables, so
    // a naming stays usable across a co_await even if the selection changes meanwhile.
    const OrderSelectionState& selection = container.read(orderSelectionProvider)->state();
    return {.order = selection.orderSelect, .tables = selection.tables};
}

QString pendingChangesNotice(const PendingChangeNaming& naming) {
    QList<PendingChangeEntry> entries;
    QList<qint64> keptSelections;
    QList<qint64> leftOrders;
    // The three reads share one try, so the groups below are built from a complete read or not at
    // all.
    try {
        entries = pendingChangesHere();
        keptSelections = LocalStorage::keptSelectionOrders();
        leftOrders = left_orders::left();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending changes were not listed"), std::current_exception());
        return {};
    }
    // leftOrders is not tested, as it only sorts the entries: without entries or kept selections
    // it adds no line.
    if (entries.isEmpty() && keptSelections.isEmpty())
        return {};
    // The server's records (the guest's payment, the bill) are asked of any account on it; so are an earlier
    // version's records of no server nor account, which every account finds (the checkout asks about such a payment
    // whoever is signed in). Those of orders that have left the open orders are asked of no one: they are named
    // with their way to be forgotten.
    QStringList lines;
    QStringList serverLines;
    QStringList leftLines;
    for (const PendingChangeEntry& entry : entries) {
        // Tested before the scope, so a record of an order that has left goes to its own group
        // whichever scope it has, and each entry lands in exactly one group.
        if (left_orders::isOfLeftOrder(entry, leftOrders))
            leftLines << entryLine(entry, naming);
        else
            (entry.scope == PendingScope::person ? lines : serverLines) << entryLine(entry, naming);
    }
    // The dishes those changes still need stay on the device with them.
    for (const qint64 orderId : keptSelections)
        lines << S::current().pending_kept_selection(QString::number(orderId));
    // A group brings its own introduction and is added only when it has lines, so no heading
    // stands alone; a blank line parts the groups.
    QStringList parts;
    if (!lines.isEmpty())
        parts << S::current().pending_changes_kept(lines.join(QLatin1Char('\n')));
    if (!serverLines.isEmpty())
        parts << S::current().pending_server_changes_kept(serverLines.join(QLatin1Char('\n')));
    if (!leftLines.isEmpty())
        parts << S::current().pending_left_orders_kept(leftLines.join(QLatin1Char('\n')),
                                                       S::current().pending_left_orders_forget());
    return parts.join(QStringLiteral("\n\n"));
}

QString withPendingChangesNotice(const QString& message, const PendingChangeNaming& naming) {
    const QString notice = pendingChangesNotice(naming);
    return notice.isEmpty() ? message : message + QStringLiteral("\n\n") + notice;
}

QCoro::Task<> offerForgettingLeftRecords(QWidget* context, PendingChangeNaming naming) {
    // The same list serves the question and the forgetting after it. Only records that staff saw
    // listed are dropped, and one that becomes pending while the question is open is not touched.
    QList<PendingChangeEntry> left;
    try {
        const QList<qint64> leftOrders = left_orders::left();
        for (const PendingChangeEntry& entry : pendingChangesHere()) {
            if (left_orders::isOfLeftOrder(entry, leftOrders))
                left << entry;
        }
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The records of orders that left were not listed"), std::current_exception());
        co_return;
    }
    if (left.isEmpty())
        co_return;
    QStringList lines;
    for (const PendingChangeEntry& entry : left)
        lines << entryLine(entry, naming);
    const S& s = S::current();
    auto asking = showConfirmAction(context, s.pending_left_orders_ask(lines.join(QLatin1Char('\n'))),
                                    {.actionTitle = s.pending_left_orders_forget(),
                                     .destructive = true,
                                     .textCancel = s.pending_left_orders_keep(),
                                     .title = s.attention()});
    const std::optional<bool> forget = co_await std::move(asking);
    // A question closed without an answer gives an empty optional, which also differs from true,
    // so the records are kept just as with the cancel button.
    if (forget != true)
        co_return;
    for (const PendingChangeEntry& entry : left) {
        // The try is inside the loop, so a record that fails to be forgotten does not keep the
        // rest from being tried.
        try {
            left_orders::forget(entry);
        } catch (...) {
            logFailure(lcUi, QStringLiteral("A record of an order that left was not forgotten"),
                       std::current_exception());
        }
    }
}

QCoro::Task<std::optional<bool>> askLeaving(QWidget* context, QString message, ConfirmActionOptions options,
                                            PendingChangeNaming naming) {
    // The widget may be destroyed while the offer is open, and context is needed again for the
    // second question. The guard turns null in that case, and the caller gets the empty answer.
    // The other parameters are taken by value, so they live on in the coroutine while it waits.
    const QPointer<QWidget> guard(context);
    auto offering = offerForgettingLeftRecords(context, naming);
    co_await std::move(offering);
    if (!guard)
        co_return std::nullopt;
    auto asking = showConfirmAction(context, withPendingChangesNotice(message, naming), std::move(options));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> confirmLeavingPendingChanges(QWidget* context, QString title) {
    const QPointer<QWidget> guard(context);
    // Taken before the first wait, while context is still there to find the container. The offer
    // and the notice then use the same names.
    const PendingChangeNaming naming = pendingChangeNamingOf(Navigator::of(context)->container());
    auto offering = offerForgettingLeftRecords(context, naming);
    co_await std::move(offering);
    // A screen that closed during the offer counts as not agreeing, so the caller is not told to
    // leave.
    if (!guard)
        co_return false;
    const QString notice = pendingChangesNotice(naming);
    if (notice.isEmpty())
        co_return true;
    auto asking = showConfirmAction(context, notice, {.destructive = true, .title = title});
    const std::optional<bool> agreed = co_await std::move(asking);
    // Only an explicit yes agrees; a question closed without an answer gives false.
    co_return agreed.value_or(false);
}
