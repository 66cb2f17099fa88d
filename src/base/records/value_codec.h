/*
 * Converts field values between JSON, Qt types, display text and hashes, with the conversion
 * picked at compile time from the field's type. The scalar codecs check the kind of the JSON value
 * before converting it and report a mismatch with the expected type name and the field's key. The
 * codecs of optional values and lists deal with null or the array themselves and pass the contents
 * on to the codec of the inner type, so std::optional<QList<int>> resolves in three steps. take()
 * is the consuming twin of read(): it moves from the JSON tree, and optionals and lists offer it
 * when their inner codec does.
 */
#pragma once

#include "base/records/date_time.h"
#include "base/records/json_value.h"
#include "base/records/text_form.h"

#include <QHashFunctions>
#include <QList>

#include <limits>
#include <optional>

// How one field type is read from JSON (strictly), written to JSON, shown in the text form and hashed.
// Records add a specialisation for a type of their own (an enumeration read from a number, say).
template <class T>
struct ValueCodec;

// Met by a type for which both T::kName and T::fields() compile; no base class or registration is
// involved. It selects the record codec at the end.
template <class T>
concept RecordType = requires {
    T::kName;
    T::fields();
};

template <>
struct ValueCodec<qint64> {
    // The name that a type error reports as expected. It matches the one of the int codec, so the
    // message does not tell the two widths apart.
    static constexpr const char* kType = "int";
    static qint64 read(const Json& json, const char* key) {
        // The test has to come first: get<qint64>() would cut 2.5 down to 2 without complaint.
        if (isWholeNumber(json))
            return json.get<qint64>();
        throwTypeError(json, kType, key);
    }
    static Json write(qint64 value) { return value; }
    static QString text(qint64 value) { return QString::number(value); }
    static size_t hash(qint64 value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<int> {
    static constexpr const char* kType = "int";
    // A whole number outside the range of int is a read failure, never wrapped.
    static int read(const Json& json, const char* key) {
        // Read at 64 bits first, so that the range check sees the real number: 3000000000 passes
        // here and fails below, whereas a direct conversion to int would wrap it to -1294967296.
        const qint64 value = ValueCodec<qint64>::read(json, key);
        // Both bounds are inclusive: 2147483647 is accepted, 2147483648 is refused.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throwTypeError(json, kType, key);
        return int(value);
    }
    static Json write(int value) { return value; }
    static QString text(int value) { return QString::number(value); }
    static size_t hash(int value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<double> {
    static constexpr const char* kType = "double";
    static double read(const Json& json, const char* key) {
        // Integers count as numbers too, so 3 reads as 3.0, but the string "3" is a type error.
        if (json.is_number())
            return json.get<double>();
        throwTypeError(json, kType, key);
    }
    static Json write(double value) { return value; }
    static QString text(double value) { return doubleToText(value); }
    static size_t hash(double value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<bool> {
    static constexpr const char* kType = "bool";
    static bool read(const Json& json, const char* key) {
        // Numbers and strings are not coerced: 1 and "true" both fail.
        if (json.is_boolean())
            return json.get<bool>();
        throwTypeError(json, kType, key);
    }
    static Json write(bool value) { return value; }
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static size_t hash(bool value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<QString> {
    static constexpr const char* kType = "String";
    static QString read(const Json& json, const char* key) {
        // get_ref() borrows the stored string instead of copying it. On another kind of value it
        // would throw the library's own exception, hence the check before it.
        if (json.is_string())
            return toQString(json.get_ref<const std::string&>());
        throwTypeError(json, kType, key);
    }
    // A null QString and an empty one are both written as "".
    static Json write(const QString& value) { return value.toStdString(); }
    static QString text(const QString& value) { return value; }
    static size_t hash(const QString& value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<DateTime> {
    static constexpr const char* kType = "String";
    static DateTime read(const Json& json, const char* key) {
        // Two different failures: a value that is not a string is a type error naming the key,
        // while a string that does not parse is a RecordError quoting the text.
        if (!json.is_string())
            throwTypeError(json, kType, key);
        const auto& text = json.get_ref<const std::string&>();
        if (auto value = DateTime::tryParse(toQString(text)))
            return *value;
        throw RecordError("FormatException: Invalid date format " + text);
    }
    // Stored data uses the ISO 8601 form and text() uses toText(); the two serve different outputs
    // and must not be swapped.
    static Json write(const DateTime& value) { return value.toIso8601().toStdString(); }
    static QString text(const DateTime& value) { return value.toText(); }
    static size_t hash(const DateTime& value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<JsonValue> {
    static constexpr const char* kType = "dynamic";
    // Takes JSON of any kind, null included, so it has no type error to raise and leaves the key
    // unused.
    static JsonValue read(const Json& json, const char*) { return JsonValue(json); }
    static JsonValue take(Json&& json, const char*) { return JsonValue(std::move(json)); }
    static Json write(const JsonValue& value) { return value.json(); }
    static QString text(const JsonValue& value) { return value.toText(); }
    static size_t hash(const JsonValue& value, size_t seed) { return qHash(value, seed); }
};

template <>
struct ValueCodec<JsonMap> {
    static constexpr const char* kType = "Map<String, dynamic>";
    static JsonMap read(const Json& json, const char* key) {
        if (json.is_object())
            return JsonMap(json);
        throwTypeError(json, kType, key);
    }
    static JsonMap take(Json&& json, const char* key) {
        // Checked before the move, so a value of the wrong kind is still intact when the error is
        // raised.
        if (json.is_object())
            return JsonMap(std::move(json));
        throwTypeError(json, kType, key);
    }
    static Json write(const JsonMap& value) { return value.json(); }
    static QString text(const JsonMap& value) { return value.toText(); }
    // The cast picks the hash of the JsonValue base, so a map and a plain JsonValue are hashed by
    // the same function.
    static size_t hash(const JsonMap& value, size_t seed) { return qHash(static_cast<const JsonValue&>(value), seed); }
};

// The generic codecs of optional values, lists and records say so (kGeneric): the text reader follows them value
// by value.
template <class T>
struct ValueCodec<std::optional<T>> {
    // The inner type's name, so a bad std::optional<int> is reported as a bad "int".
    static constexpr const char* kType = ValueCodec<T>::kType;
    static constexpr bool kGeneric = true;
    static std::optional<T> read(const Json& json, const char* key) {
        // Null is the one extra value accepted here. Anything else goes through the inner codec's
        // checks, so "5" still fails for std::optional<int>.
        if (json.is_null())
            return std::nullopt;
        return ValueCodec<T>::read(json, key);
    }
    // Exists only if the inner codec has a take(): std::optional<JsonMap> gets one,
    // std::optional<int> does not. The nullptr key merely makes the tested expression complete; it
    // is never evaluated.
    static std::optional<T> take(Json&& json, const char* key) requires requires(Json&& element) {
        ValueCodec<T>::take(std::move(element), nullptr);
    }
    {
        if (json.is_null())
            return std::nullopt;
        return ValueCodec<T>::take(std::move(json), key);
    }
    // A default-constructed Json is null, which read() turns back into an empty optional.
    static Json write(const std::optional<T>& value) { return value ? ValueCodec<T>::write(*value) : Json(); }
    static QString text(const std::optional<T>& value) {
        return value ? ValueCodec<T>::text(*value) : QStringLiteral("null");
    }
    static size_t hash(const std::optional<T>& value, size_t seed) {
        // An empty optional hashes like an int of -1. The two may share a bucket, which is
        // harmless because equality still tells them apart.
        return value ? ValueCodec<T>::hash(*value, seed) : qHash(-1, seed);
    }
};

template <class T>
struct ValueCodec<QList<T>> {
    static constexpr const char* kType = "List<dynamic>";
    static constexpr bool kGeneric = true;
    static QList<T> read(const Json& json, const char* key) {
        if (!json.is_array())
            throwTypeError(json, kType, key);
        QList<T> list;
        list.reserve(qsizetype(json.size()));
        for (const auto& element : json) {
            // Null is refused before the element's codec sees it, even where that codec would
            // accept it, as those of JsonValue and std::optional do. The error carries the key of
            // the list, not the position of the element.
            if (element.is_null())
                throwTypeError(element, ValueCodec<T>::kType, key);
            list.append(ValueCodec<T>::read(element, key));
        }
        return list;
    }
    static QList<T> take(Json&& json, const char* key) requires requires(Json&& element) {
        ValueCodec<T>::take(std::move(element), nullptr);
    }
    {
        if (!json.is_array())
            throwTypeError(json, kType, key);
        QList<T> list;
        list.reserve(qsizetype(json.size()));
        // Elements are consumed one by one, so a failure part way leaves the array half emptied:
        // with [a, b, null] the first two are already null when the third throws. The caller must
        // not reuse the source after an error.
        for (auto& element : json) {
            if (element.is_null())
                throwTypeError(element, ValueCodec<T>::kType, key);
            list.append(ValueCodec<T>::take(std::move(element), key));
            // Freed now, the element's memory serves the next element's values.
            element = nullptr;
        }
        return list;
    }
    static Json write(const QList<T>& list) {
        // Starts as an explicit array, because a plain Json() is null: an empty list has to come
        // out as [], which read() accepts.
        Json array = Json::array();
        for (const auto& element : list)
            array.push_back(ValueCodec<T>::write(element));
        return array;
    }
    // Gives "[2.0, 0.5]" for the doubles 2 and 0.5, and "[]" for an empty list. Strings inside
    // appear without quotes.
    static QString text(const QList<T>& list) {
        QString text = QStringLiteral("[");
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                text += QStringLiteral(", ");
            text += ValueCodec<T>::text(list[i]);
        }
        return text + QLatin1Char(']');
    }
    static size_t hash(const QList<T>& list, size_t seed) {
        for (const auto& element : list)
            seed = ValueCodec<T>::hash(element, seed * 31u + 7u);
        return seed;
    }
};

// Covers the types that satisfy RecordType; a full specialisation for one such type would take
// precedence. As it declares take(), lists and optionals of records have a take() as well.
template <RecordType T>
struct ValueCodec<T> {
    static constexpr const char* kType = T::kName;
    static constexpr bool kGeneric = true;
    static T read(const Json& json, const char* key);
    static T take(Json&& json, const char* key);
    static Json write(const T& value);
    static QString text(const T& value);
    static size_t hash(const T& value, size_t seed);
};
