#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

namespace restaurant {

using Json = nlohmann::ordered_json;

// A text as the back end holds it: a string as is, null as empty, anything else as its JSON text.
QString text(const Json& value);
Json json(const QString& value);
// A whole number from a number or a numeric text; fallback otherwise.
qint64 integer(const Json& value, qint64 fallback = -1);
// A list of items, given as a JSON list or as the JSON text of one; empty otherwise.
Json itemList(const Json& items);
// The whole numbers written in a text: "[1, 2]" and "1,2" give 1 and 2.
QList<qint64> numbers(const QString& text);

} // namespace restaurant
