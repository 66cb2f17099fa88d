#pragma once

#include "base/records/json.h"

// An untyped JSON value kept exactly as read. Equality and hash are deep; maps ignore key order,
// lists do not; 5 equals 5.0.
class JsonValue {
public:
    JsonValue() = default;
    JsonValue(Json value) : m_value(std::move(value)) {}

    const Json& json() const { return m_value; }
    bool isNull() const { return m_value.is_null(); }
    // The text form: strings unquoted, maps as {key: value}, lists as [a, b].
    QString toText() const;

    bool operator==(const JsonValue& other) const;

private:
    Json m_value;
};

// A map from text keys to any JSON value; empty when not given.
class JsonMap : public JsonValue {
public:
    JsonMap() : JsonValue(Json::object()) {}
    JsonMap(Json value) : JsonValue(std::move(value)) {}
};

bool jsonDeepEquals(const Json& a, const Json& b);
size_t jsonDeepHash(const Json& value, size_t seed = 0);
QString jsonToText(const Json& value);

inline size_t qHash(const JsonValue& value, size_t seed = 0) {
    return jsonDeepHash(value.json(), seed);
}
