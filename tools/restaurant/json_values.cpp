/*
 * Converts between loosely typed JSON and Qt values without failing on odd input: what cannot be
 * read becomes a fallback or an empty list. The list and number readers go through text(), so a
 * value and its JSON text read alike.
 */
#include "json_values.h"

#include <QRegularExpression>

namespace restaurant {

QString text(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

Json json(const QString& value) {
    return value.toStdString();
}

qint64 integer(const Json& value, qint64 fallback) {
    // Integers are taken first because is_number() also holds for them, and a double would lose
    // digits above 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return qint64(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        // " 12 " gives 12, but "12.5" gives the fallback, whereas the JSON number 12.5 gives 12.
        const qint64 parsed = text(value).trimmed().toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

Json itemList(const Json& items) {
    if (items.is_array())
        return items;
    // With exceptions off, bad text gives a discarded value, which is not an array and so ends as
    // an empty list.
    Json parsed = Json::parse(text(items).toStdString(), nullptr, false);
    return parsed.is_array() ? parsed : Json::array();
}

QList<qint64> numbers(const QString& text) {
    QList<qint64> found;
    // Signs are not matched, so "-5" gives 5.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto match = digits.globalMatch(text); match.hasNext();)
        found << match.next().captured().toLongLong();
    return found;
}

} // namespace restaurant
