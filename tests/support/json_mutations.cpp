/*
 * Derives many labelled variants from one JSON text, to be fed to code that has to survive bad
 * input. Some are made on the raw bytes: cuts, flipped bytes, extreme numbers and invalid UTF-8.
 * The others are made on the parsed document, where the value at a JSON pointer gives way to
 * another value or to a deeply nested one. In each group places() picks the positions, so the
 * amount depends on the limit per kind and not on the length of the text, and the same text gives
 * the same list on every run.
 */
#include "support/json_mutations.h"

#include "base/records/json.h"

#include <vector>

namespace zanthor::test {

namespace {

// The quotes belong to the mark, so replacing it removes the whole JSON string and leaves room for
// raw JSON.
const QByteArray kDeepMark = QByteArrayLiteral("\"@@deep@@\"");

// At most `perKind` indices below `count`, spread evenly, first and last included.
QList<qsizetype> places(qsizetype count, int perKind) {
    QList<qsizetype> chosen;
    // A count of 0 gives an empty list, so the loops over it do nothing.
    if (count <= perKind) {
        for (qsizetype i = 0; i < count; ++i)
            chosen << i;
        return chosen;
    }
    // For 10 items and perKind 4 the indices are 0, 3, 6 and 9. One place means index 0, which
    // also avoids a division by zero. As count exceeds perKind here, no index comes twice.
    for (int i = 0; i < perKind; ++i)
        chosen << (perKind == 1 ? 0 : qsizetype(i) * (count - 1) / (perKind - 1));
    return chosen;
}

struct Token {
    qsizetype offset;
    qsizetype length;
};

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The numbers of a JSON text and the offsets just inside its opening quotes.
void scan(const QByteArray& text, QList<Token>& numbers, QList<qsizetype>& textStarts) {
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // Keys are recorded as well as values. For {"a":-12} the scan finds a text start at 2
            // and a number at offset 5 with length 3.
            textStarts << i + 1;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // Skips the escaped byte, so \" does not end the string. Digits inside strings are
                // passed over with it and never count as numbers.
                if (text[i] == '\\')
                    ++i;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = i;
            while (i < text.size() && isNumberByte(text[i]))
                ++i;
            numbers << Token{start, i - start};
        } else {
            ++i;
        }
    }
}

// Every value of a document, the document included, as JSON pointers.
void collectPointers(const Json& value, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
    // A parent comes before its children: {"a":[1]} gives the root, /a and /a/0.
    out.push_back(at);
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            collectPointers(value[i], at / i, out);
    } else if (value.is_object()) {
        for (const auto& [key, element] : value.items())
            collectPointers(element, at / key, out);
    }
}

QString pointerName(const Json::json_pointer& at) {
    const std::string text = at.to_string();
    return text.empty() ? QStringLiteral("the root") : QString::fromStdString(text);
}

} // namespace

QByteArray deepJson(DeepShape shape, int depth) {
    // At depth 3 the shapes are [[[]]], {"a":{"a":{}}}, {"a":[[]],"b":1} and [[[.
    switch (shape) {
    case DeepShape::array:
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    case DeepShape::object:
        return QByteArrayLiteral("{\"a\":").repeated(depth - 1) + "{}" + QByteArray(depth - 1, '}');
    case DeepShape::memberThenKey:
        return "{\"a\":" + deepJson(DeepShape::array, depth - 1) + ",\"b\":1}";
    case DeepShape::unclosedArray:
        return QByteArray(depth, '[');
    }
    return {};
}

QList<JsonMutation> jsonMutations(const QByteArray& text, int perKind) {
    // Each place yields 1 cut, 1 flip, 8 numbers, 5 encodings or 10 values, and the deep values
    // add up to 16, so perKind 10 gives at most 266 mutations.
    QList<JsonMutation> out;

    // The first cut is the empty text and the last lacks just the final byte; the whole text is
    // never among them.
    for (qsizetype at : places(text.size(), perKind))
        out << JsonMutation{QStringLiteral("cut at %1").arg(at), text.left(at)};

    static const char masks[] = {0x01, 0x20, char(0x80), char(0xFF)};
    int flip = 0;
    for (qsizetype at : places(text.size(), perKind)) {
        QByteArray flipped = text;
        // The masks take turns from place to place. None is zero, so the byte does change: 0x20,
        // for one, turns "a" into "A".
        flipped[at] = char(flipped[at] ^ masks[flip++ % 4]);
        out << JsonMutation{QStringLiteral("byte %1 flipped").arg(at), flipped};
    }

    QList<Token> numbers;
    QList<qsizetype> textStarts;
    scan(text, numbers, textStarts);
    // Values at the edges of number types: an exponent beyond the range of a double, negative
    // zeros, and integers one step outside the signed and unsigned 64-bit ranges.
    static const QList<QByteArray> hostileNumbers{"1e400",
                                                  "-1e400",
                                                  "-0",
                                                  "-0.0",
                                                  "9223372036854775808",
                                                  "18446744073709551616",
                                                  "-9223372036854775809",
                                                  "1" + QByteArray(400, '0')};
    for (qsizetype index : places(numbers.size(), perKind)) {
        const Token number = numbers[index];
        for (const QByteArray& replacement : hostileNumbers) {
            // Each mutation starts from a fresh copy, because the offsets hold for the unchanged
            // text only.
            QByteArray changed = text;
            changed.replace(number.offset, number.length, replacement);
            out << JsonMutation{
                QStringLiteral("number at %1 is %2").arg(number.offset).arg(QString(replacement.left(24))), changed};
        }
    }

    static const QList<QByteArray> invalidUtf8{"\xFF", "\xC3\x28", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"};
    for (qsizetype index : places(textStarts.size(), perKind)) {
        for (const QByteArray& bytes : invalidUtf8) {
            QByteArray changed = text;
            // Inserted just inside the opening quote, so the structure around it stays intact and
            // only the encoding of that key or value is broken.
            changed.insert(textStarts[index], bytes);
            out << JsonMutation{QStringLiteral("invalid UTF-8 %1 in the text at %2")
                                    .arg(QString::fromLatin1(bytes.toHex()))
                                    .arg(textStarts[index]),
                                changed};
        }
    }

    // From here on the text itself must be valid JSON.
    const Json document = Json::parse(text.constData(), text.constData() + text.size());
    std::vector<Json::json_pointer> pointers;
    collectPointers(document, Json::json_pointer(), pointers);
    static const std::vector<Json> otherKinds{Json(),           Json(true),    Json("x"),     Json(5),
                                              Json(5.5),        Json(-1),      Json::array(), Json::object(),
                                              Json::array({1}), Json{{"a", 1}}};
    for (qsizetype index : places(qsizetype(pointers.size()), perKind)) {
        const Json::json_pointer& at = pointers[size_t(index)];
        for (const Json& value : otherKinds) {
            Json changed = document;
            // The empty pointer replaces the whole document. A replacement can equal the value
            // already there, so a mutation of this group may have the same content as the
            // original.
            changed[at] = value;
            out << JsonMutation{pointerName(at) + QStringLiteral(" is ") + QString::fromStdString(value.dump()),
                                QByteArray::fromStdString(changed.dump())};
        }
    }

    // Deep values in a few places only: each is a long text.
    for (qsizetype index : places(qsizetype(pointers.size()), 4)) {
        const Json::json_pointer& at = pointers[size_t(index)];
        Json marked = document;
        // The deep part is put in as text after dump(), since an unclosed list could not exist as
        // a Json value.
        marked[at] = "@@deep@@";
        const QByteArray frame = QByteArray::fromStdString(marked.dump());
        const std::pair<DeepShape, const char*> shapes[] = {{DeepShape::array, "a deep list"},
                                                            {DeepShape::object, "a deep map"},
                                                            {DeepShape::memberThenKey, "a deep member before a key"},
                                                            {DeepShape::unclosedArray, "an unclosed deep list"}};
        for (const auto& [shape, name] : shapes) {
            QByteArray changed = frame;
            // Replaces every occurrence, so the input must not contain the mark itself.
            changed.replace(kDeepMark, deepJson(shape));
            out << JsonMutation{pointerName(at) + QStringLiteral(" is ") + QLatin1String(name), changed};
        }
    }
    return out;
}

} // namespace zanthor::test
