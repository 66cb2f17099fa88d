/*
 * Turns JSON text into trees and trees back into text, and words the failures of a read. Both
 * parse overloads end in the one for bytes, which scans the brackets first and only then lets the
 * library build the tree; either refusal leaves as a RecordError. The type checks look at one
 * value of a finished tree and keep no state.
 */
#include "base/records/json.h"

#include <limits>

// The unsigned case comes first because is_number_integer() is true for unsigned values as well.
// So 9223372036854775807 counts as whole, while 9223372036854775808 does not.
bool isWholeNumber(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

const char* jsonTypeName(const Json& value) {
    // A whole number beyond 64 bits reads as a double elsewhere.
    if (value.is_number_unsigned() && !isWholeNumber(value))
        return "double";
    switch (value.type()) {
    case Json::value_t::null:
        return "Null";
    case Json::value_t::boolean:
        return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "int";
    case Json::value_t::number_float:
        return "double";
    case Json::value_t::string:
        return "String";
    case Json::value_t::array:
        return "List<dynamic>";
    case Json::value_t::object:
        return "_Map<String, dynamic>";
    default:
        return "dynamic";
    }
}

void throwTypeError(const Json& value, const char* expectedType, const char* key) {
    std::string text =
        std::string("type '") + jsonTypeName(value) + "' is not a subtype of type '" + expectedType + "' in type cast";
    if (key)
        text += std::string(" (key \"") + key + "\")";
    throw RecordError(text);
}

// Up to the first fault of a text, these are the levels that the parser opens, so a deep text is refused
// before any of it is built or copied, and nothing that walks JSON recursively meets it.
bool jsonNestsTooDeep(QByteArrayView text) {
    int depth = 0;
    bool inString = false;
    const char* end = text.data() + text.size();
    for (const char* at = text.data(); at < end; ++at) {
        const char c = *at;
        if (inString) {
            // Steps over the escaped character, so that \" does not end the string and brackets
            // later in it stay uncounted.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 512 still passes; the 513th bracket open at once ends the scan.
            if (++depth > kMaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

void throwJsonTooDeep() {
    throw RecordError("FormatException: JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

Json parseJson(const QByteArray& text) {
    if (jsonNestsTooDeep(text))
        throwJsonTooDeep();
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception& error) {
        // The library's exception becomes a RecordError, so a caller catches one type for bad
        // syntax and for deep nesting.
        throw RecordError(std::string("FormatException: ") + error.what());
    }
}

Json parseJson(const QString& text) {
    return parseJson(text.toUtf8());
}

QString dumpJson(const Json& value) {
    // The indent of -1 keeps the text on one line; bytes that are not valid UTF-8 are replaced
    // rather than making the dump throw.
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
