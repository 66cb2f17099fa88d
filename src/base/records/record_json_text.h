/*
 * Writes a record as compact JSON by appending to a single string that is passed down through
 * every level. appendRecord walks the field table and hands each member to appendValue, which
 * picks a form by the member's static type and returns to appendRecord for nested records. The
 * choices on read-only fields and custom writers mirror recordToJson, so both must change
 * together.
 */
#pragma once

#include "base/records/record.h"

#include <charconv>
#include <string>
#include <string_view>

// A record's compact JSON text written straight from its field table: the same text as
// recordToJson(record).dump(), without building the tree first. Untyped values, doubles, fields with a writer
// of their own and types with a codec of their own are written through their JSON value.

namespace record_text_detail {

// Invalid UTF-8 in the value is replaced, so the dump does not throw halfway through the output.
inline void appendJson(std::string& out, const Json& value) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Escapes as the JSON dump does: the two-character forms where JSON has them, other control characters as
// \u00xx, everything else (UTF-8 included) as it is.
inline void appendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Start of the run not yet copied. Ordinary bytes only advance i, and a whole run is appended
    // at once. For a"b, the quote at index 1 flushes a, writes \" and sets plain to 2; the append
    // after the loop adds b.
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed the bytes of multi-byte UTF-8 characters would be
        // negative and pass for control characters below 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// Declared ahead because appendRecord and appendValue call each other for nested records.
template <class T>
void appendValue(std::string& out, const T& value);

template <RecordType R>
void appendRecord(std::string& out, const R& record) {
    out += '{';
    bool first = true;
    auto appendField = [&](const auto& field) {
        // Skipped before the comma is handled, so a read-only field leaves no stray comma, even
        // when it comes first.
        if (field.flags & kReadOnly)
            return;
        if (!first)
            out += ',';
        first = false;
        appendString(out, std::string_view(field.key, field.keyLength));
        out += ':';
        // A field's own writer wins over the form chosen by type.
        if (field.writer)
            appendJson(out, field.writer(record.*field.member));
        else
            appendValue(out, record.*field.member);
    };
    // The comma fold runs left to right, so keys appear in the order of the field table.
    std::apply([&](const auto&... fields) { (appendField(fields), ...); }, R::fields());
    out += '}';
}

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The types are matched exactly and in order; whatever no earlier branch takes, doubles included,
// reaches the codec at the end.
template <class T>
void appendValue(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>) {
        // The longest qint64, -9223372036854775808, needs 20 characters. to_chars writes no
        // terminator, hence the length taken from its end pointer.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, size_t(end - digits));
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, QString>) {
        const QByteArray utf8 = value.toUtf8();
        appendString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional is written as null; its key stays in the object.
        if (value)
            appendValue(out, *value);
        else
            out += "null";
    } else if constexpr (IsList<T>::value) {
        out += '[';
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            appendValue(out, value[i]);
        }
        out += ']';
    } else if constexpr (RecordType<T>) {
        appendRecord(out, value);
    } else if constexpr (std::is_base_of_v<JsonValue, T>) {
        // Also takes types derived from JsonValue, such as JsonMap, and dumps the stored tree
        // without copying it.
        appendJson(out, value.json());
    } else {
        appendJson(out, ValueCodec<T>::write(value));
    }
}

} // namespace record_text_detail

// A record whose fields are all read-only, or that has none, gives {}.
template <RecordType R>
std::string recordToJsonText(const R& record) {
    std::string out;
    record_text_detail::appendRecord(out, record);
    return out;
}
