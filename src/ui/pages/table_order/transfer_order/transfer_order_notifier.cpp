/*
 * Holds the tables, the waiter and the waiter search of a transfer, and whether the order's own
 * values were filled in. Each change replaces the state through update or setState, and
 * tableListText writes a list of tables for display.
 */
#include "ui/pages/table_order/transfer_order/transfer_order_notifier.h"

#include <QStringList>

void TransferOrderNotifier::changeWaiter(std::optional<WaiterModel> waiter) {
    update([&](TransferOrderState& next) { next.waiterSelect = std::move(waiter); });
}

void TransferOrderNotifier::changeSearch(const QString& text) {
    // Normalised once here, so readers need only lower the name they compare: "  An " is stored as
    // "an".
    update([&](TransferOrderState& next) { next.searchWaiter = text.trimmed().toLower(); });
}

void TransferOrderNotifier::updateTableSelect(const TableModel& table) {
    // Works on a copy and hands it over whole. A table chosen again goes to the end: from [A, B],
    // toggling A twice gives [B] and then [B, A].
    auto next = state();
    if (next.tableSelects.contains(table))
        next.tableSelects.removeAll(table);
    else
        next.tableSelects << table;
    setState(std::move(next));
}

void TransferOrderNotifier::updateInitTableCurrent() {
    update([&](TransferOrderState& next) { next.initTableCurrent = true; });
}

QString tableListText(const QList<TableModel>& tables) {
    QStringList names;
    // A table without a name keeps its place as an empty entry, and an empty list gives "[]".
    for (const TableModel& table : tables)
        names << table.name.value_or(QString());
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

const Provider<std::shared_ptr<TransferOrderNotifier>> transferOrderProvider{
    QStringLiteral("transferOrderProvider"), [](Ref&) { return std::make_shared<TransferOrderNotifier>(); },
    ProviderLifetime::autoDispose};
