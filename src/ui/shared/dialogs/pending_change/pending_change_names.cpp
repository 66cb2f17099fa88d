/*
 * Builds the words that name a pending record for staff, in the language S::current() holds. Each
 * function returns a text and keeps no state. orderChangeName picks a phrase by the kind of change
 * and gets its table names from pendingTableNames.
 */
#include "ui/shared/dialogs/pending_change/pending_change_names.h"

#include "base/l10n/l10n.h"
#include "core/changes/order_change_rules.h"
#include "core/storages/stored_login.h"
#include "models/o2o_order_model.h"

#include <QStringList>

#include <algorithm>

QString pendingChangeName(const QString& what, const QString& about) {
    return what + QStringLiteral(" · ") + about;
}

QString orderNamedById(qint64 orderId) {
    return S::current().order() + QStringLiteral(" #") + QString::number(orderId);
}

QString pendingTableNames(const QList<qint64>& ids, const QList<TableModel>& tables) {
    QStringList names;
    for (const qint64 id : ids) {
        // The name is part of the match, so a listed table without a name also falls back to its
        // number: ids 4 and 9, with only 4 named "A1", give "A1, 9".
        const auto known = std::find_if(tables.cbegin(), tables.cend(),
                                        [id](const TableModel& table) { return table.id == id && table.name; });
        names << (known != tables.cend() ? *known->name : QString::number(id));
    }
    return names.join(QStringLiteral(", "));
}

QString orderChangeName(const std::optional<PendingOrderChange>& change, const QList<TableModel>& tables) {
    const S& s = S::current();
    if (!change)
        return s.pending_order_change();
    switch (orderChangeKind(*change, storedUserId().value_or(-1))) {
    case OrderChangeKind::cancel:
        return s.cancelOrder();
    case OrderChangeKind::transfer:
        return s.pending_transfer_at_tables(pendingTableNames(change->tables, tables));
    case OrderChangeKind::reservation:
        return s.pending_reservation_change();
    // Leaves the switch for the return below it, which also serves a value outside the listed
    // kinds.
    case OrderChangeKind::move:
        break;
    }
    return s.pending_move_to_tables(pendingTableNames(change->tables, tables));
}

// A status other than accepted is named as a refusal.
QString onlineDecisionName(const PendingOnlineDecision& pending) {
    const S& s = S::current();
    return pending.status == requestStatusCode(RequestStatus::accepted) ? s.pending_decision_accept()
                                                                        : s.pending_decision_refuse();
}
