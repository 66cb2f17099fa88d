/*
 * Compares, hashes and prints untyped JSON by walking the tree recursively. Equality and hash
 * follow the same ideas, so a change to one needs a matching change to the other: a whole double
 * counts as an integer, lists depend on order and maps do not. The text form is for display and
 * appends every level to one string. JsonValue hands its stored tree to these functions.
 */
#include "base/records/json_value.h"

#include "base/records/text_form.h"

#include <QHashFunctions>

#include <cmath>

namespace {

bool isNumber(const Json& value) {
    return value.is_number();
}

double numberOf(const Json& value) {
    return value.get<double>();
}

} // namespace

bool jsonDeepEquals(const Json& a, const Json& b) {
    // Numbers are settled before the type check below, which would otherwise tell 5 from 5.0, as
    // they have different JSON types.
    if (isNumber(a) && isNumber(b)) {
        if (a.is_number_float() || b.is_number_float())
            return numberOf(a) == numberOf(b);
        // Without a double on either side the comparison stays in integers, so neighbours such as
        // 9007199254740992 and 9007199254740993, which round to the same double, remain different.
        return a == b;
    }
    if (a.type() != b.type())
        return false;
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonDeepEquals(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // With equal sizes, finding each key of a in b is enough, whatever the order. The lookup
        // goes by key because ordered objects keep insertion order, and it scans b's entries one
        // by one.
        for (const auto& [key, value] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !jsonDeepEquals(value, *other))
                return false;
        }
        return true;
    }
    return a == b;
}

size_t jsonDeepHash(const Json& value, size_t seed) {
    switch (value.type()) {
    case Json::value_t::null:
        return qHash(0, seed);
    case Json::value_t::boolean:
        return qHash(value.get<bool>(), seed);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return qHash(value.get<qint64>(), seed);
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        // A whole double takes the integer's hash, so 5.0 lands with 5. The bound lies just under
        // 2^63 and keeps the cast within qint64; infinities and NaN fail the test and hash as
        // doubles.
        if (std::trunc(number) == number && std::abs(number) < 9.2e18)
            return qHash(qint64(number), seed);
        return qHash(number, seed);
    }
    case Json::value_t::string:
        return qHash(QByteArrayView(value.get_ref<const std::string&>()), seed);
    case Json::value_t::array: {
        // Each element is hashed with the running hash as its seed, so position matters: [1, 2]
        // and [2, 1] take different paths.
        size_t hash = qHash(1, seed);
        for (const auto& element : value)
            hash = jsonDeepHash(element, hash * 31u);
        return hash;
    }
    case Json::value_t::object: {
        size_t hash = qHash(2, seed);
        // XOR gives the same result in any order, as equality of maps requires. The key's hash
        // seeds the value's, which ties the two together, so that swapping the values of two keys
        // changes what is mixed in.
        for (const auto& [key, element] : value.items())
            hash ^= jsonDeepHash(element, qHash(QByteArrayView(key)));
        return hash;
    }
    default:
        return seed;
    }
}

namespace {

// Appends the text form to one text, so that it costs as much as the value is long.
void appendText(QString& text, const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        text += QLatin1String("null");
        break;
    case Json::value_t::boolean:
        text += value.get<bool>() ? QLatin1String("true") : QLatin1String("false");
        break;
    case Json::value_t::number_integer:
        text += QString::number(value.get<qint64>());
        break;
    case Json::value_t::number_unsigned:
        // Read as unsigned, since values above the qint64 maximum would come out negative through
        // the branch above.
        text += QString::number(value.get<quint64>());
        break;
    case Json::value_t::number_float:
        text += doubleToText(value.get<double>());
        break;
    case Json::value_t::string:
        // Strings go in without quotes or escapes, so "1" and 1 print alike and the result cannot
        // be parsed back as JSON.
        text += toQString(value.get_ref<const std::string&>());
        break;
    case Json::value_t::array: {
        text += QLatin1Char('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                text += QLatin1String(", ");
            first = false;
            appendText(text, element);
        }
        text += QLatin1Char(']');
        break;
    }
    case Json::value_t::object: {
        text += QLatin1Char('{');
        bool first = true;
        for (const auto& [key, element] : value.items()) {
            if (!first)
                text += QLatin1String(", ");
            first = false;
            text += toQString(key);
            text += QLatin1String(": ");
            appendText(text, element);
        }
        text += QLatin1Char('}');
        break;
    }
    default:
        break;
    }
}

} // namespace

// For example, {"a":[1,"x"],"b":null} becomes {a: [1, x], b: null}.
QString jsonToText(const Json& value) {
    QString text;
    appendText(text, value);
    return text;
}

QString JsonValue::toText() const {
    return jsonToText(m_value);
}

bool JsonValue::operator==(const JsonValue& other) const {
    return jsonDeepEquals(m_value, other.m_value);
}
