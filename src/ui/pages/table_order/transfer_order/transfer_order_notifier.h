#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "models/table_model.h"
#include "models/waiter_model.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct TransferOrderState {
    // The tables the order is to have, in the order they were chosen.
    QList<TableModel> tableSelects;
    // The waiter who is to receive the order.
    std::optional<WaiterModel> waiterSelect;
    // Trimmed and lower-cased.
    QString searchWaiter;
    // Whether the choice was filled from the current order.
    bool initTableCurrent = false;

    bool operator==(const TransferOrderState&) const = default;
};

class TransferOrderNotifier : public Notifier<TransferOrderState> {
public:
    void changeWaiter(std::optional<WaiterModel> waiter);
    void changeSearch(const QString& text);
    // Drops the table when it is chosen, else appends it.
    void updateTableSelect(const TableModel& table);
    void updateInitTableCurrent();
};

// Lives as long as the transfer dialog.
extern const Provider<std::shared_ptr<TransferOrderNotifier>> transferOrderProvider;

// "[A, B]": the names in square brackets, separated by ", ".
QString tableListText(const QList<TableModel>& tables);
