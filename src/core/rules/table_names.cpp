/*
 * Reduces table and order names to comparable keys, so " a2" in an order name finds the table
 * "A2".
 */
#include "core/rules/table_names.h"

QString tableNameKey(const QString& name) {
    return name.trimmed().toLower();
}

QStringList orderNameKeys(const QString& orderName) {
    QStringList keys;
    // Empty parts are kept: "A1," gives "a1" and an empty key.
    for (const QString& part : orderName.split(QLatin1Char(',')))
        keys << tableNameKey(part);
    return keys;
}

bool tableHasKey(const TableModel& table, const QString& key) {
    return table.name && tableNameKey(*table.name) == key;
}
