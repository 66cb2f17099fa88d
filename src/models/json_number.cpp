/*
 * Keeps whole and floating-point JSON numbers apart while letting them compare by value, and
 * parses numbers typed as text. Both parsers match the full trimmed text against a pattern before
 * converting, so partial numbers such as "12abc" give nothing.
 */
#include "models/json_number.h"

#include <QRegularExpression>

#include <cmath>

double JsonNumber::toDouble() const {
    return isWhole() ? double(std::get<qint64>(m_value)) : std::get<double>(m_value);
}

Json JsonNumber::toJson() const {
    return isWhole() ? Json(std::get<qint64>(m_value)) : Json(std::get<double>(m_value));
}

QString JsonNumber::toText() const {
    return isWhole() ? QString::number(std::get<qint64>(m_value)) : doubleToText(std::get<double>(m_value));
}

bool JsonNumber::operator==(const JsonNumber& other) const {
    // Two whole numbers are compared as integers because double can't hold them all:
    // 9007199254740993 and 9007199254740992 would become equal.
    if (isWhole() && other.isWhole())
        return std::get<qint64>(m_value) == std::get<qint64>(other.m_value);
    return toDouble() == other.toDouble();
}

size_t qHash(const JsonNumber& value, size_t seed) {
    const double number = value.toDouble();
    // A floating-point 5.0 is hashed as the integer 5, to match its equal. The bound keeps large
    // floating-point values out of the cast to qint64.
    if (value.isWhole() || (std::trunc(number) == number && std::abs(number) < 9.2e18))
        return qHash(qint64(number), seed);
    return qHash(number, seed);
}

JsonNumber ValueCodec<JsonNumber>::read(const Json& json, const char* key) {
    // An unsigned value above LLONG_MAX doesn't fit qint64, so it falls through and is read as a
    // double.
    if (json.is_number_integer() && !(json.is_number_unsigned() && json.get<quint64>() > quint64(LLONG_MAX)))
        return JsonNumber(json.get<qint64>());
    if (json.is_number())
        return JsonNumber(json.get<double>());
    throwTypeError(json, kType, key);
}

std::optional<double> parseDecimal(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QStringView trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // "1e999" passes the pattern but has no finite value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseWholeNumber(QStringView text, bool allowHex) {
    static const QRegularExpression decimal(QStringLiteral(R"(^([+-]?)(\d+)$)"));
    static const QRegularExpression hex(QStringLiteral(R"(^([+-]?)0[xX]([0-9a-fA-F]+)$)"));
    const QStringView trimmed = text.trimmed();
    int base = 10;
    auto match = decimal.match(trimmed);
    // Hexadecimal is tried only after decimal fails, so "010" is ten and "0x10" is sixteen.
    if (!match.hasMatch() && allowHex) {
        match = hex.match(trimmed);
        base = 16;
    }
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.capturedView(1) == u"-";
    bool ok = false;
    const quint64 magnitude = match.capturedView(2).toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (negative) {
        // The negative range reaches one further than the positive: 9223372036854775808 is
        // accepted only with a minus sign.
        if (magnitude > quint64(LLONG_MAX) + 1)
            return std::nullopt;
        // Subtracting in unsigned arithmetic wraps instead of overflowing, so even the lowest
        // qint64 converts.
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(LLONG_MAX))
        return std::nullopt;
    return qint64(magnitude);
}
