/*
 * Compares an order's tables with the chosen ones and words the difference as a single line; the
 * first matching case returns, so the order of the checks matters.
 */
#include "ui/pages/table_order/update_order/update_order_summary.h"

#include "ui/pages/table_order/transfer_order/transfer_order_notifier.h"

QString updateOrderSummary(const QString& orderName, const QList<TableModel>& orderTables,
                           const QList<TableModel>& chosen) {
    QList<TableModel> added;
    for (const TableModel& table : chosen) {
        if (!orderTables.contains(table))
            added << table;
    }
    QList<TableModel> dropped;
    for (const TableModel& table : orderTables) {
        if (!chosen.contains(table))
            dropped << table;
    }
    const bool keepsSome = std::any_of(chosen.begin(), chosen.end(),
                                       [&orderTables](const TableModel& table) { return orderTables.contains(table); });
    QString line = QStringLiteral("Đơn bàn hiện tại [") + orderName + QLatin1Char(']');
    if (dropped.isEmpty() && !added.isEmpty())
        return line + QStringLiteral(" gộp thêm bàn ") + tableListText(added);
    // With tables 1 and 2, choosing only 1 ends here as a drop; choosing 1 and 3 also adds a table
    // and reads as a move, while choosing none gives the bare line.
    if (keepsSome && !dropped.isEmpty() && added.isEmpty())
        return line + QStringLiteral(" bỏ bàn ") + tableListText(dropped);
    if (!added.isEmpty())
        return line + QStringLiteral(" được chuyển thành ") + tableListText(chosen);
    return line;
}
