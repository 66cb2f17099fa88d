/*
 * Translates between Firestore's typed REST values and plain JSON. Each direction is a pair of
 * functions that call each other: the value function handles one value and hands maps to the
 * fields function, which calls back for every member, so nesting is followed to its full depth.
 * Timestamps do not survive the round trip: they read as an object, and writing that object back
 * gives a map, so they are written with firestoreTimestampValue() instead.
 */
#include "core/services/firestore_value.h"

#include <QString>

#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Takes a JSON number or one of the three texts; any other text fails rather than reading as zero.
double realOf(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    // Reals that JSON cannot hold come as text.
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    throw std::runtime_error("Firestore: not a real: " + text);
}

} // namespace

Json jsonFromFirestoreValue(const Json& value) {
    // A value is an object with exactly one member, whose name is the kind; begin() below relies
    // on that.
    if (!value.is_object() || value.size() != 1)
        throw std::runtime_error("Firestore: not a value: " + value.dump());
    const std::string& kind = value.begin().key();
    const Json& content = value.begin().value();
    if (kind == "nullValue")
        return nullptr;
    if (kind == "booleanValue")
        return content.get<bool>();
    // Whole numbers come as text, so "12" reads as 12; content that is not text is passed through
    // as it is.
    if (kind == "integerValue")
        return content.is_string() ? Json(std::stoll(content.get_ref<const std::string&>())) : content;
    if (kind == "doubleValue")
        return realOf(content);
    if (kind == "stringValue" || kind == "referenceValue" || kind == "bytesValue")
        return content.get<std::string>();
    if (kind == "timestampValue")
        return Json{{"timestampValue", content.get<std::string>()}};
    if (kind == "geoPointValue")
        return content;
    // A map without "fields" reads as {}, just as an array without "values" reads as [].
    if (kind == "mapValue")
        return jsonFromFirestoreFields(content.value("fields", Json::object()));
    if (kind == "arrayValue") {
        Json list = Json::array();
        for (const Json& element : content.value("values", Json::array()))
            list.push_back(jsonFromFirestoreValue(element));
        return list;
    }
    throw std::runtime_error("Firestore: unknown value kind " + kind);
}

Json jsonFromFirestoreFields(const Json& fields) {
    Json object = Json::object();
    for (const auto& [name, value] : fields.items())
        object[name] = jsonFromFirestoreValue(value);
    return object;
}

Json firestoreValueFromJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return Json{{"nullValue", "NULL_VALUE"}};
    case Json::value_t::boolean:
        return Json{{"booleanValue", value}};
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        // Sent as text: 12 becomes "12", while 12.0 is a float and goes out as a doubleValue.
        return Json{{"integerValue", value.dump()}};
    case Json::value_t::number_float:
        return Json{{"doubleValue", value}};
    case Json::value_t::string:
        return Json{{"stringValue", value}};
    case Json::value_t::array: {
        Json values = Json::array();
        for (const Json& element : value)
            values.push_back(firestoreValueFromJson(element));
        return Json{{"arrayValue", {{"values", values}}}};
    }
    case Json::value_t::object:
        return Json{{"mapValue", {{"fields", firestoreFieldsFromJson(value)}}}};
    default:
        throw std::runtime_error("Firestore: no value form for " + value.dump());
    }
}

Json firestoreFieldsFromJson(const Json& object) {
    Json fields = Json::object();
    for (const auto& [name, value] : object.items())
        fields[name] = firestoreValueFromJson(value);
    return fields;
}

Json firestoreTimestampValue(const DateTime& moment) {
    const DateTime utc = moment.toUtc();
    // The six digits join both parts: 5 ms and 7 µs give 5 * 1000 + 7 = 5007, printed as 005007.
    const QString text =
        QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", utc.year(), utc.month(), utc.day(), utc.hour(),
                          utc.minute(), utc.second(), utc.millisecond() * 1000 + utc.microsecond());
    return Json{{"timestampValue", text.toStdString()}};
}
