#pragma once

#include "base/records/value_codec.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

// A record is a struct with a name (kName), default member initialisers and a field table (fields()).
// This header gives every record its strict JSON reader, its writer, its text form and its hash.

enum FieldFlag : unsigned {
    kRequired = 1,     // a missing or null value fails the read
    kReadOnly = 2,     // read, never written
    kHiddenInText = 4, // left out of the text form
    kLenientRead = 8,  // read by its own reader (a constant test of the reader's address is none under -fsanitize=null)
};

template <class R, class M>
struct Field {
    using Member = M;
    const char* name;
    const char* key;
    // The length of key: a lookup compares lengths before characters.
    size_t keyLength;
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
        copy.flags |= kLenientRead;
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
    return {nameAndKey, nameAndKey, std::char_traits<char>::length(nameAndKey), member};
}
template <class R, class M>
constexpr Field<R, M> field(const char* name, const char* key, M R::*member) {
    return {name, key, std::char_traits<char>::length(key), member};
}
template <class R, class M>
constexpr Field<R, M> readOnly(const char* name, const char* key, M R::*member) {
    return field(name, key, member).readOnly();
}

namespace record_detail {

// Where a record's reader stands in the object it reads: where the previous key was found (replies list keys
// in field order), and which entries were found so far, so that once every entry has been found a key the
// reply leaves out costs no scan. Entries are counted in objects of up to 64 entries.
struct KeySearch {
    size_t hint = 0;
    quint64 found = 0;
    size_t foundCount = 0;
};

template <class Object>
auto* findKey(Object& object, std::string_view key, KeySearch& search) {
    using Value = std::conditional_t<std::is_const_v<Object>, const Json, Json>;
    const size_t size = object.size();
    if (size <= 64 && search.foundCount == size)
        return static_cast<Value*>(nullptr);
    for (size_t step = 0; step < size; ++step) {
        size_t index = search.hint + step;
        if (index >= size)
            index -= size;
        auto& entry = *(object.begin() + std::ptrdiff_t(index));
        if (std::string_view(entry.first) == key) {
            search.hint = index + 1;
            const quint64 bit = index < 64 ? quint64(1) << index : 0;
            if (bit && !(search.found & bit)) {
                search.found |= bit;
                ++search.foundCount;
            }
            return static_cast<Value*>(&entry.second);
        }
    }
    return static_cast<Value*>(nullptr);
}

// A value read from a JSON value the reader owns: untyped subtrees, lists and records are moved out of it
// rather than copied.
template <class M>
M takeValue(Json& json, const char* key) {
    if constexpr (requires { ValueCodec<M>::take(std::move(json), key); })
        return ValueCodec<M>::take(std::move(json), key);
    else
        return ValueCodec<M>::read(json, key);
}

// Reads one field from the object; from an object the reader owns (not const), the value is taken.
template <class R, class F, class Object>
void readField(R& record, const F& field, Object& object, KeySearch& search) {
    using M = typename F::Member;
    auto* value = findKey(object, std::string_view(field.key, field.keyLength), search);
    if (!value || value->is_null()) {
        if (field.flags & kRequired)
            throwTypeError(Json(), ValueCodec<M>::kType, field.key);
        return;
    }
    if (field.reader)
        record.*field.member = field.reader(*value);
    else if constexpr (std::is_const_v<Object>)
        record.*field.member = ValueCodec<M>::read(*value, field.key);
    else
        record.*field.member = takeValue<M>(*value, field.key);
}

template <RecordType R, class Object>
R readRecord(Object& object) {
    R record{};
    KeySearch search;
    std::apply([&](const auto&... fields) { (record_detail::readField(record, fields, object, search), ...); },
               R::fields());
    return record;
}

} // namespace record_detail

template <RecordType R>
R recordFromJson(const Json& json) {
    if (!json.is_object())
        throwTypeError(json, "Map<String, dynamic>");
    return record_detail::readRecord<R>(json.get_ref<const Json::object_t&>());
}

// The same from a JSON value that is not needed afterwards: its untyped subtrees are moved into the record.
template <RecordType R>
R recordFromJson(Json&& json) {
    if (!json.is_object())
        throwTypeError(json, "Map<String, dynamic>");
    return record_detail::readRecord<R>(json.get_ref<Json::object_t&>());
}

template <RecordType R>
QList<R> recordListFromJson(const Json& json) {
    return ValueCodec<QList<R>>::read(json, nullptr);
}

// The same from a JSON value that is not needed afterwards: each element's values are moved into its record.
template <RecordType R>
QList<R> recordListFromJson(Json&& json) {
    return ValueCodec<QList<R>>::take(std::move(json), nullptr);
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
T ValueCodec<T>::take(Json&& json, const char* key) {
    if (!json.is_object())
        throwTypeError(json, "Map<String, dynamic>", key);
    return recordFromJson<T>(std::move(json));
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
