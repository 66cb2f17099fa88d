#pragma once

#include "models/table_model.h"

#include <QList>
#include <QString>

// The line over the table chips: the order's present tables and what the choice makes of them.
QString updateOrderSummary(const QString& orderName, const QList<TableModel>& orderTables,
                           const QList<TableModel>& chosen);
