#pragma once

#include "models/table_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// An order is named after its tables ("A1, A2"). Names are matched trimmed and lower-cased.
QString tableNameKey(const QString& name);
// The keys of the parts of an order's name split at every ",", in order.
QStringList orderNameKeys(const QString& orderName);
// Whether the table has a name with that key; a table without a name matches nothing.
bool tableHasKey(const TableModel& table, const QString& key);
