#pragma once

#include "base/records/value_codec.h"

#include <tuple>

// A record is a struct with a name (kName), default member initialisers and a field table (fields()).
// This header gives every record its strict JSON reader, its writer, its text form and its hash.

enum FieldFlag : unsigned {
    kRequired = 1,     // a missing or null value fails the read
    kReadOnly = 2,     // read, never written
    kHiddenInText = 4, // left out of the text form
};

template <class R, class M>
struct Field {
    using Member = M;
    const char* name;
    const char* key;
    M R::*member;
    unsigned flags = 0;
    // A lenient reader replaces the strict one for present, non-null values.
    M (*reader)(const Json&) = nullptr;
    // A writer that replaces the codec's.
    Json (*writer)(const M&) = nullptr;

    constexpr Field required() const { return with(kRequired); }
    constexpr Field readOnly() const { return with(kReadOnly); }
    constexpr Field hiddenInText() const { return with(kHiddenInText); }
    constexpr Field lenient(M (*read)(const Json&)) const {
        Field copy = *this;
        copy.reader = read;
        return copy;
    }
    constexpr Field writtenAs(Json (*write)(const M&)) const {
        Field copy = *this;
        copy.writer = write;
        return copy;
    }

private:
    constexpr Field with(unsigned flag) const {
        Field copy = *this;
        copy.flags |= flag;
        return copy;
    }
};

// field("id", &T::id): name and key alike; field("name", "table_name", &T::name): name and key apart.
template <class R, class M>
constexpr Field<R, M> field(const char* nameAndKey, M R::*member) {
    return {nameAndKey, nameAndKey, member};
}
template <class R, class M>
constexpr Field<R, M> field(const char* name, const char* key, M R::*member) {
    return {name, key, member};
}
template <class R, class M>
constexpr Field<R, M> readOnly(const char* name, const char* key, M R::*member) {
    return field(name, key, member).readOnly();
}

namespace record_detail {

// Looks a key up, trying first where the previous key was found: replies list keys in field order.
inline const Json* findKey(const Json::object_t& object, const char* key, size_t& hint) {
    const size_t size = object.size();
    for (size_t step = 0; step < size; ++step) {
        size_t index = hint + step;
        if (index >= size)
            index -= size;
        const auto& entry = *(object.begin() + std::ptrdiff_t(index));
        if (entry.first == key) {
            hint = index + 1;
            return &entry.second;
        }
    }
    return nullptr;
}

template <class R, class F>
void readField(R& record, const F& field, const Json::object_t& object, size_t& hint) {
    using M = typename F::Member;
    const Json* value = findKey(object, field.key, hint);
    if (!value || value->is_null()) {
        if (field.flags & kRequired)
            throwTypeError(Json(), ValueCodec<M>::kType, field.key);
        return;
    }
    record.*field.member = field.reader ? field.reader(*value) : ValueCodec<M>::read(*value, field.key);
}

} // namespace record_detail

template <RecordType R>
R recordFromJson(const Json& json) {
    if (!json.is_object())
        throwTypeError(json, "Map<String, dynamic>");
    const auto& object = json.get_ref<const Json::object_t&>();
    R record{};
    size_t hint = 0;
    std::apply([&](const auto&... fields) { (record_detail::readField(record, fields, object, hint), ...); },
               R::fields());
    return record;
}

template <RecordType R>
QList<R> recordListFromJson(const Json& json) {
    return ValueCodec<QList<R>>::read(json, nullptr);
}

template <RecordType R>
Json recordToJson(const R& record) {
    Json json = Json::object();
    auto& object = json.get_ref<Json::object_t&>();
    auto writeField = [&](const auto& field) {
        if (field.flags & kReadOnly)
            return;
        using M = typename std::decay_t<decltype(field)>::Member;
        const M& value = record.*field.member;
        object.emplace_back(field.key, field.writer ? field.writer(value) : ValueCodec<M>::write(value));
    };
    std::apply([&](const auto&... fields) { (writeField(fields), ...); }, R::fields());
    return json;
}

template <RecordType R>
QString recordToString(const R& record) {
    QString text = QString::fromLatin1(R::kName) + QLatin1Char('(');
    bool first = true;
    auto writeField = [&](const auto& field) {
        if (field.flags & kHiddenInText)
            return;
        using M = typename std::decay_t<decltype(field)>::Member;
        if (!first)
            text += QStringLiteral(", ");
        first = false;
        text += QLatin1String(field.name) + QStringLiteral(": ") + ValueCodec<M>::text(record.*field.member);
    };
    std::apply([&](const auto&... fields) { (writeField(fields), ...); }, R::fields());
    return text + QLatin1Char(')');
}

template <RecordType R>
size_t recordHash(const R& record, size_t seed = 0) {
    size_t hash = qHash(QLatin1String(R::kName), seed);
    auto mix = [&](const auto& field) {
        using M = typename std::decay_t<decltype(field)>::Member;
        hash = ValueCodec<M>::hash(record.*field.member, hash * 31u + 17u);
    };
    std::apply([&](const auto&... fields) { (mix(fields), ...); }, R::fields());
    return hash;
}

template <RecordType T>
T ValueCodec<T>::read(const Json& json, const char* key) {
    if (!json.is_object())
        throwTypeError(json, "Map<String, dynamic>", key);
    return recordFromJson<T>(json);
}
template <RecordType T>
Json ValueCodec<T>::write(const T& value) {
    return recordToJson(value);
}
template <RecordType T>
QString ValueCodec<T>::text(const T& value) {
    return recordToString(value);
}
template <RecordType T>
size_t ValueCodec<T>::hash(const T& value, size_t seed) {
    return recordHash(value, seed);
}

// Gives a record type qHash (for QSet/QHash keys) from its field table.
#define ZANTHOR_RECORD_HASH(Type)                                                                                      \
    inline size_t qHash(const Type& value, size_t seed = 0) {                                                          \
        return recordHash(value, seed);                                                                                \
    }
