#pragma once

#include "base/records/record.h"

#include <optional>
#include <variant>

// A JSON number that keeps the kind it was read as: whole (5) or floating-point (5.0).
// 5 and 5.0 are equal and hash alike.
class JsonNumber {
public:
    JsonNumber() = default;
    JsonNumber(qint64 value) : m_value(value) {}
    JsonNumber(double value) : m_value(value) {}

    bool isWhole() const { return std::holds_alternative<qint64>(m_value); }
    double toDouble() const;
    Json toJson() const;
    QString toText() const;

    bool operator==(const JsonNumber& other) const;

private:
    std::variant<qint64, double> m_value = qint64(0);
};

size_t qHash(const JsonNumber& value, size_t seed = 0);

template <>
struct ValueCodec<JsonNumber> {
    static constexpr const char* kType = "num";
    static JsonNumber read(const Json& json, const char* key);
    static Json write(const JsonNumber& value) { return value.toJson(); }
    static QString text(const JsonNumber& value) { return value.toText(); }
    static size_t hash(const JsonNumber& value, size_t seed) { return qHash(value, seed); }
};

// A decimal number in text, point as the separator, optional exponent, white space around allowed.
// "45,000", "abc", "" and non-finite values give nothing.
std::optional<double> parseDecimal(QStringView text);

// A whole number in text: optional sign and decimal digits, white space around allowed; with allowHex also
// "0x" and hexadecimal digits after the sign. Anything else, or a value out of range, gives nothing.
std::optional<qint64> parseWholeNumber(QStringView text, bool allowHex = false);
