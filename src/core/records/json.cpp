/*
 * Converts between JSON text and Json values and words the message for a value of the wrong type.
 * A parse error and a type mismatch both reach the caller as a RecordError.
 */
#include "core/records/json.h"

const char* jsonTypeName(const Json& value) {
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

// With a string value, expected type int and key id, the text reads: type 'String' is not a
// subtype of type 'int' in type cast (key "id"). A null key leaves the bracketed part out.
void throwTypeError(const Json& value, const char* expectedType, const char* key) {
    std::string text =
        std::string("type '") + jsonTypeName(value) + "' is not a subtype of type '" + expectedType + "' in type cast";
    if (key)
        text += std::string(" (key \"") + key + "\")";
    throw RecordError(text);
}

Json parseJson(const QByteArray& text) {
    try {
        // Empty text is an empty range, which is a parse error and not a null value.
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::parse_error& error) {
        throw RecordError(std::string("FormatException: ") + error.what());
    }
}

Json parseJson(const QString& text) {
    return parseJson(text.toUtf8());
}

QString dumpJson(const Json& value) {
    // The -1 keeps the output on one line; replace substitutes invalid UTF-8, where the default
    // handler would throw.
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
