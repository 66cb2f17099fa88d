#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// Keeps key order and tells 5 from 5.0, which the record rules need.
using Json = nlohmann::ordered_json;

// A failed read of a record: a value of the wrong type, a missing required value or a bad date.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The deepest nesting of lists and maps that a JSON text may have; a deeper text does not parse.
inline constexpr int kMaxJsonDepth = 512;

// Whether a JSON value is an integral number written without fraction or exponent that fits 64 bits.
bool isWholeNumber(const Json& value);

// The type name that a type failure shows for a JSON value ("int", "String", "Null", ...).
const char* jsonTypeName(const Json& value);

// Throws the type failure "type 'String' is not a subtype of type 'int' ...".
[[noreturn]] void throwTypeError(const Json& value, const char* expectedType, const char* key = nullptr);

inline QString toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
inline std::string toStdString(const QString& text) {
    return text.toStdString();
}

// Whether a JSON text nests lists and maps deeper than kMaxJsonDepth, counted on its brackets outside strings.
bool jsonNestsTooDeep(QByteArrayView text);
// Throws the failure of a text that nests too deep.
[[noreturn]] void throwJsonTooDeep();

// Parses a JSON text: every JSON text the app reads enters here. A malformed text, a number beyond the
// range of a double and nesting deeper than kMaxJsonDepth are a RecordError ("FormatException: ...").
Json parseJson(const QByteArray& text);
Json parseJson(const QString& text);
QString dumpJson(const Json& value);
