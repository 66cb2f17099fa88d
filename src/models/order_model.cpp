/*
 * Builds an order's display texts and reads the values packed into its misc and tableId strings.
 * getOrderNameMisc combines the other two text methods, so a misc that cannot be read costs only
 * the code prefix and the table and name still appear.
 */
#include "models/order_model.h"

#include "base/l10n/l10n.h"
#include "models/json_number.h"

QString OrderModel::getNameView() const {
    // Only the exact value 1 marks a restored order; 0 or 2 gives the plain name.
    if (isRestore != 1)
        return name;
    return name + QStringLiteral(" (") + S::current().restore().toUpper() + QLatin1Char(')');
}

std::optional<QString> OrderModel::getOrderMisc() const {
    Json json;
    try {
        json = parseJson(misc);
    } catch (const RecordError&) {
        return std::nullopt;
    }
    // Text such as [1] parses without error but has no keys to look up.
    if (!json.is_object())
        return std::nullopt;
    const auto code = json.find("order_code");
    if (code == json.end() || !code->is_string())
        return std::nullopt;
    return toQString(code->get_ref<const std::string&>());
}

QList<qint64> OrderModel::getTableIds() const {
    QList<qint64> ids;
    const QString trimmed = tableId.trimmed();
    // Splitting an empty text would still yield one empty piece.
    if (trimmed.isEmpty())
        return ids;
    for (const QString& piece : trimmed.split(QLatin1Char(',')))
        if (const auto id = parseWholeNumber(piece))
            ids.append(*id);
    return ids;
}

QString OrderModel::getOrderNameMisc() const {
    const QString table = S::current().table() + QLatin1Char(' ') + getNameView();
    const auto code = getOrderMisc();
    return code ? *code + QStringLiteral(" | ") + table : table;
}
