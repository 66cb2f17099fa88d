#pragma once

#include "base/records/field_table_reading.h"
#include "base/records/record.h"

#include <QByteArrayView>

#include <array>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reads records straight from a JSON text, without building its parsed tree: typed values are set from the
// parser's events, by the same field tables and codecs. An untyped value, the value of a field with a lenient
// reader and a value whose codec reads only JSON get a tree of just that value, read by its codec. The record
// and every failure are those of recordFromJson(parseJson(text)).
template <RecordType R>
R recordFromJsonText(QByteArrayView text);
// The same for a list of records: recordListFromJson(parseJson(text)).
template <RecordType R>
QList<R> recordListFromJsonText(QByteArrayView text);

namespace record_text_detail {

class Reader;

// A scalar value as the parser gives it; a text is borrowed from the parser.
struct Scalar {
    enum Kind : unsigned char { null, boolean, integer, whole, floating, text };
    Kind kind = null;
    bool flag = false;
    qint64 signedNumber = 0;
    quint64 unsignedNumber = 0;
    double doubleNumber = 0;
    const std::string* string = nullptr;

    // The value as JSON; a text is copied, so that the parser keeps its buffer for the next one.
    Json take() const;
};

// How a value of one type is read into its place: a scalar at once, a list or a map through a frame.
struct SinkOps {
    void (*scalar)(void* target, const char* key, Reader& reader, Scalar& value);
    void (*start)(void* target, const char* key, Reader& reader, bool object);
    // The value, built as a tree for a reader that reads JSON.
    void (*finish)(void* target, const char* key, Reader& reader, Json&& value);
};

// Where the next value goes and how it is read there; key is the one that a failure names.
struct Sink {
    const SinkOps* ops = nullptr;
    void* target = nullptr;
    const char* key = nullptr;
};

// What became of one value read in a record or a list.
enum class Outcome : unsigned char { unseen, set, absent, failed };

struct Frame;

// How a record or a list is read: where its next value goes, its keys, what its values came to, and at its
// end the first failure, if any.
struct FrameOps {
    Sink (*next)(Frame& frame);
    void (*key)(Frame& frame, Reader& reader, std::string_view key);
    void (*done)(Frame& frame, Reader& reader, Outcome outcome, std::exception_ptr failure);
    std::exception_ptr (*end)(Frame& frame, Reader& reader);
};

// One open list or map of the text.
struct Frame {
    // typed: a record, a list or the text's root; tree: a value built as JSON; skipped: a value nobody reads.
    enum Kind : unsigned char { typed, tree, skipped };
    Kind kind = typed;
    const FrameOps* ops = nullptr;
    void* target = nullptr;
    const char* key = nullptr;
    // A record: its current field, where its fields' outcomes begin in the reader, and where the last key
    // was found (replies list keys in field order).
    size_t field = 0;
    size_t outcomes = 0;
    size_t hint = 0;
    // A list and the root: the first failure.
    std::exception_ptr failure;
    // A skipped value: the lists and maps open in it.
    int depth = 0;
    // A tree and the root: where the value goes.
    Sink sink;
};

// The parser's event handler: a stack of frames over the record being read.
class Reader {
public:
    explicit Reader(Sink root);

    // Reads the text into the root; a failure is thrown once the whole text has been parsed, so a malformed
    // text fails as malformed whatever it holds. The parser is compiled where the reader is used, as a parse there
    // would be.
    void read(QByteArrayView text) {
        if (!Json::sax_parse(text.data(), text.data() + text.size(), this))
            throwParseFailure(text);
        if (m_frames.front().failure)
            std::rethrow_exception(m_frames.front().failure);
    }

    // The value that the top frame gave out came to outcome.
    void done(Outcome outcome = Outcome::set, std::exception_ptr failure = nullptr) {
        Frame& top = m_frames.back();
        top.ops->done(top, *this, outcome, std::move(failure));
    }
    void fail(std::exception_ptr failure) { done(Outcome::failed, std::move(failure)); }
    void pushTyped(const FrameOps* ops, void* target, const char* key, size_t fields);
    void pushTree(bool object, Sink sink);
    void pushSkipped();
    Outcome* outcomes(const Frame& frame) { return m_outcomes.data() + frame.outcomes; }
    void keepFailure(size_t outcome, std::exception_ptr failure);
    std::exception_ptr failureAt(size_t outcome) const;
    // The text read for key; one equal to the last text read for that key is shared, not decoded again.
    QString text(const char* key, const std::string& utf8);

    // The parser's events.
    bool null();
    bool boolean(bool value);
    bool number_integer(qint64 value);
    bool number_unsigned(quint64 value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(Json::binary_t& value);
    bool start_object(std::size_t size);
    bool key(std::string& key);
    bool end_object();
    bool start_array(std::size_t size);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& error);

private:
    [[noreturn]] void throwParseFailure(QByteArrayView text) const;
    bool value(Scalar& value);
    bool start(bool object);
    bool end();
    Json& addToTree(Json&& value);

    std::vector<Frame> m_frames;
    std::vector<Outcome> m_outcomes;
    std::vector<std::pair<size_t, std::exception_ptr>> m_failures;
    // The last text read for a key, in a slot by the key's address: texts repeat from record to record (units,
    // currencies, descriptions).
    struct LastText {
        const char* key = nullptr;
        std::string utf8;
        QString text;
    };
    std::array<LastText, 32> m_lastTexts;
    Json m_tree;
    std::vector<Json*> m_treePath;
    Json* m_treeSlot = nullptr;
    int m_depth = 0;
    std::string m_parseError;
};

inline void readText(QByteArrayView text, Sink root) {
    Reader reader(root);
    reader.read(text);
}

// A value that nobody reads: an unknown key's, or what follows a list's failed element.
void skipScalar(void*, const char*, Reader&, Scalar&);
void skipStart(void*, const char*, Reader& reader, bool);
void skipFinish(void*, const char*, Reader&, Json&&);
inline constexpr SinkOps kSkipOps{&skipScalar, &skipStart, &skipFinish};
inline constexpr Sink kSkip{&kSkipOps, nullptr, nullptr};

// Reads the value as JSON with the codec, which sets it or throws what the tree reader throws.
template <class M>
void readAsJson(void* target, const char* key, Reader& reader, Json&& value) {
    try {
        *static_cast<M*>(target) = record_detail::takeValue<M>(value, key);
    } catch (...) {
        reader.fail(std::current_exception());
        return;
    }
    reader.done();
}

// A list or a map where the codec expects another kind: its failure, then the value is skipped.
template <class M>
void readMismatch(void* target, const char* key, Reader& reader, bool object) {
    readAsJson<M>(target, key, reader, Json(object ? Json::value_t::object : Json::value_t::array));
    reader.pushSkipped();
}

// The codecs of optional values, lists and records that the reader follows value by value.
template <class M>
concept GenericCodec = requires {
    ValueCodec<M>::kGeneric;
};

// By default a value is built as JSON and read by its codec.
template <class M>
struct TextRead {
    static void scalar(void* target, const char* key, Reader& reader, Scalar& value) {
        readAsJson<M>(target, key, reader, value.take());
    }
    static void start(void* target, const char* key, Reader& reader, bool object) {
        reader.pushTree(object, Sink{&kOps, target, key});
    }
    static constexpr SinkOps kOps{&scalar, &start, &readAsJson<M>};
};

// A scalar type read from its own kind of value; any other kind goes through its codec, which fails as the tree
// reader fails (or reads what the codec also accepts).
template <class M, bool (*set)(M& target, Scalar& value)>
struct ScalarTextRead {
    static void scalar(void* target, const char* key, Reader& reader, Scalar& value) {
        if (set(*static_cast<M*>(target), value))
            reader.done();
        else
            readAsJson<M>(target, key, reader, value.take());
    }
    static constexpr SinkOps kOps{&scalar, &readMismatch<M>, &readAsJson<M>};
};

// The parser gives a number without sign or fraction as unsigned, one with a sign as signed.
inline bool setInteger(qint64& target, Scalar& value) {
    if (value.kind == Scalar::whole && value.unsignedNumber <= quint64(std::numeric_limits<qint64>::max()))
        target = qint64(value.unsignedNumber);
    else if (value.kind == Scalar::integer)
        target = value.signedNumber;
    else
        return false;
    return true;
}
inline bool setInt(int& target, Scalar& value) {
    if (value.kind == Scalar::whole && value.unsignedNumber <= quint64(std::numeric_limits<int>::max()))
        target = int(value.unsignedNumber);
    else if (value.kind == Scalar::integer && value.signedNumber >= std::numeric_limits<int>::min())
        target = int(value.signedNumber);
    else
        return false;
    return true;
}
inline bool setDouble(double& target, Scalar& value) {
    if (value.kind == Scalar::floating)
        target = value.doubleNumber;
    else if (value.kind == Scalar::whole)
        target = double(value.unsignedNumber);
    else if (value.kind == Scalar::integer)
        target = double(value.signedNumber);
    else
        return false;
    return true;
}
inline bool setBool(bool& target, Scalar& value) {
    if (value.kind != Scalar::boolean)
        return false;
    target = value.flag;
    return true;
}
inline bool setDateTime(DateTime& target, Scalar& value) {
    if (value.kind != Scalar::text)
        return false;
    const std::optional<DateTime> parsed = DateTime::tryParse(toQString(*value.string));
    if (parsed)
        target = *parsed;
    return parsed.has_value();
}

template <>
struct TextRead<qint64> : ScalarTextRead<qint64, &setInteger> {};
template <>
struct TextRead<int> : ScalarTextRead<int, &setInt> {};
template <>
struct TextRead<double> : ScalarTextRead<double, &setDouble> {};
template <>
struct TextRead<bool> : ScalarTextRead<bool, &setBool> {};
template <>
struct TextRead<QString> {
    static void scalar(void* target, const char* key, Reader& reader, Scalar& value) {
        if (value.kind != Scalar::text)
            return readAsJson<QString>(target, key, reader, value.take());
        *static_cast<QString*>(target) = reader.text(key, *value.string);
        reader.done();
    }
    static constexpr SinkOps kOps{&scalar, &readMismatch<QString>, &readAsJson<QString>};
};
template <>
struct TextRead<DateTime> : ScalarTextRead<DateTime, &setDateTime> {};

template <class T>
requires GenericCodec<std::optional<T>>
struct TextRead<std::optional<T>> {
    static void scalar(void* target, const char* key, Reader& reader, Scalar& value) {
        auto& optional = *static_cast<std::optional<T>*>(target);
        if (value.kind == Scalar::null) {
            optional.reset();
            reader.done();
            return;
        }
        TextRead<T>::kOps.scalar(&optional.emplace(), key, reader, value);
    }
    static void start(void* target, const char* key, Reader& reader, bool object) {
        TextRead<T>::kOps.start(&static_cast<std::optional<T>*>(target)->emplace(), key, reader, object);
    }
    static constexpr SinkOps kOps{&scalar, &start, &readAsJson<std::optional<T>>};
};

template <class T>
requires GenericCodec<QList<T>>
struct TextRead<QList<T>> {
    static void scalar(void* target, const char* key, Reader& reader, Scalar& value) {
        readAsJson<QList<T>>(target, key, reader, value.take());
    }
    static void start(void* target, const char* key, Reader& reader, bool object) {
        if (object)
            return readMismatch<QList<T>>(target, key, reader, object);
        static_cast<QList<T>*>(target)->clear();
        reader.pushTyped(&kFrameOps, target, key, 0);
    }
    static constexpr SinkOps kOps{&scalar, &start, &readAsJson<QList<T>>};

    // An element: never null.
    static void elementScalar(void* target, const char* key, Reader& reader, Scalar& value) {
        if (value.kind != Scalar::null)
            return TextRead<T>::kOps.scalar(target, key, reader, value);
        try {
            throwTypeError(Json(), ValueCodec<T>::kType, key);
        } catch (...) {
            reader.fail(std::current_exception());
        }
    }
    static constexpr SinkOps kElementOps{&elementScalar, TextRead<T>::kOps.start, &readAsJson<T>};

    static Sink next(Frame& frame) {
        if (frame.failure)
            return kSkip;
        auto& list = *static_cast<QList<T>*>(frame.target);
        return Sink{&kElementOps, &list.emplaceBack(), frame.key};
    }
    static void key(Frame&, Reader&, std::string_view) {}
    static void done(Frame& frame, Reader&, Outcome outcome, std::exception_ptr failure) {
        if (outcome == Outcome::failed && !frame.failure)
            frame.failure = std::move(failure);
    }
    static std::exception_ptr end(Frame& frame, Reader&) { return frame.failure; }
    static constexpr FrameOps kFrameOps{&next, &key, &done, &end};
};

template <RecordType R>
struct RecordText;

// A record as its field table reads it.
template <class R>
struct RecordValueText {
    static void fail(const char* key, Reader& reader, const Json& value) {
        try {
            throwTypeError(value, "Map<String, dynamic>", key);
        } catch (...) {
            reader.fail(std::current_exception());
        }
    }
    static void scalar(void*, const char* key, Reader& reader, Scalar& value) { fail(key, reader, value.take()); }
    static void start(void* target, const char* key, Reader& reader, bool object) {
        if (!object) {
            fail(key, reader, Json::array());
            reader.pushSkipped();
            return;
        }
        *static_cast<R*>(target) = R{};
        reader.pushTyped(&RecordText<R>::kFrameOps, target, nullptr, RecordText<R>::kCount);
    }
    static constexpr SinkOps kOps{&scalar, &start, &skipFinish};
};

template <class R>
requires RecordType<R> && GenericCodec<R> && kReadByFieldTable<R>
struct TextRead<R> : RecordValueText<R> {
};

// One field of a record: a null or missing value leaves the default; a lenient reader reads a tree.
template <class R, size_t I>
struct FieldText {
    static constexpr const auto& kField = std::get<I>(RecordText<R>::kFields);
    using M = typename std::decay_t<decltype(kField)>::Member;
    static constexpr bool kLenient = (kField.flags & kLenientRead) != 0;

    static M& member(void* record) { return static_cast<R*>(record)->*kField.member; }

    static void scalar(void* record, const char*, Reader& reader, Scalar& value) {
        if (value.kind == Scalar::null)
            reader.done(Outcome::absent);
        else if constexpr (kLenient)
            finish(record, nullptr, reader, value.take());
        else
            TextRead<M>::kOps.scalar(&member(record), kField.key, reader, value);
    }
    static void start(void* record, const char*, Reader& reader, bool object) {
        if constexpr (kLenient)
            reader.pushTree(object, Sink{&kOps, record, nullptr});
        else
            TextRead<M>::kOps.start(&member(record), kField.key, reader, object);
    }
    static void finish(void* record, const char*, Reader& reader, Json&& value) {
        try {
            member(record) = kField.reader(value);
        } catch (...) {
            reader.fail(std::current_exception());
            return;
        }
        reader.done();
    }
    static constexpr SinkOps kOps{&scalar, &start, &finish};

    // A key given twice: the last value counts, as in a parsed map.
    static void reset(void* record) { member(record) = RecordText<R>::defaults().*kField.member; }
    // The failure of a required field that is missing or null.
    static std::exception_ptr missing() {
        try {
            throwTypeError(Json(), ValueCodec<M>::kType, kField.key);
        } catch (...) {
            return std::current_exception();
        }
    }
};

template <RecordType R>
struct RecordText {
    static constexpr auto kFields = R::fields();
    static constexpr size_t kCount = std::tuple_size_v<decltype(kFields)>;
    static constexpr size_t kUnknown = size_t(-1);

    static const R& defaults() {
        static const R record{};
        return record;
    }

    template <size_t... I>
    static constexpr auto keys(std::index_sequence<I...>) {
        return std::array<std::string_view, kCount>{
            std::string_view(std::get<I>(kFields).key, std::get<I>(kFields).keyLength)...};
    }
    template <size_t... I>
    static constexpr auto fieldOps(std::index_sequence<I...>) {
        return std::array<const SinkOps*, kCount>{&FieldText<R, I>::kOps...};
    }
    template <size_t... I>
    static constexpr auto resets(std::index_sequence<I...>) {
        return std::array<void (*)(void*), kCount>{&FieldText<R, I>::reset...};
    }
    template <size_t... I>
    static constexpr auto missing(std::index_sequence<I...>) {
        return std::array<std::exception_ptr (*)(), kCount>{
            ((std::get<I>(kFields).flags & kRequired) ? &FieldText<R, I>::missing : nullptr)...};
    }
    static constexpr auto kKeys = keys(std::make_index_sequence<kCount>());
    static constexpr auto kFieldOps = fieldOps(std::make_index_sequence<kCount>());
    static constexpr auto kResets = resets(std::make_index_sequence<kCount>());
    static constexpr auto kMissing = missing(std::make_index_sequence<kCount>());

    static Sink next(Frame& frame) {
        if (frame.field == kUnknown)
            return kSkip;
        return Sink{kFieldOps[frame.field], frame.target, nullptr};
    }
    static void key(Frame& frame, Reader& reader, std::string_view name) {
        frame.field = kUnknown;
        for (size_t step = 0; step < kCount; ++step) {
            size_t index = frame.hint + step;
            if (index >= kCount)
                index -= kCount;
            if (kKeys[index] == name) {
                frame.hint = index + 1;
                frame.field = index;
                Outcome& outcome = reader.outcomes(frame)[index];
                if (outcome != Outcome::unseen) {
                    kResets[index](frame.target);
                    outcome = Outcome::unseen;
                }
                return;
            }
        }
    }
    static void done(Frame& frame, Reader& reader, Outcome outcome, std::exception_ptr failure) {
        if (frame.field == kUnknown)
            return;
        reader.outcomes(frame)[frame.field] = outcome;
        if (outcome == Outcome::failed)
            reader.keepFailure(frame.outcomes + frame.field, std::move(failure));
    }
    // The first failing field in table order, as the tree reader reads them.
    static std::exception_ptr end(Frame& frame, Reader& reader) {
        const Outcome* outcomes = reader.outcomes(frame);
        for (size_t index = 0; index < kCount; ++index) {
            if (outcomes[index] == Outcome::failed)
                return reader.failureAt(frame.outcomes + index);
            if (outcomes[index] != Outcome::set && kMissing[index])
                return kMissing[index]();
        }
        return nullptr;
    }
    static constexpr FrameOps kFrameOps{&next, &key, &done, &end};
};

} // namespace record_text_detail

template <RecordType R>
R recordFromJsonText(QByteArrayView text) {
    if constexpr (!kReadByFieldTable<R>)
        return recordFromJson<R>(parseJson(text.toByteArray()));
    R record{};
    record_text_detail::readText(text, {&record_text_detail::RecordValueText<R>::kOps, &record, nullptr});
    return record;
}

template <RecordType R>
QList<R> recordListFromJsonText(QByteArrayView text) {
    QList<R> list;
    record_text_detail::readText(text, {&record_text_detail::TextRead<QList<R>>::kOps, &list, nullptr});
    return list;
}
