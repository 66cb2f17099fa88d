#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zanthor::test {

// One damaged form of a JSON text and what was done to it.
struct JsonMutation {
    QString name;
    QByteArray text;
};

// How far a nested value of deepJson goes: far beyond what any reader accepts.
inline constexpr int kHostileDepth = 100000;

// What a deep value looks like.
enum class DeepShape {
    array,         // [[[...]]]
    object,        // {"a":{"a":...}}
    memberThenKey, // {"a":<deep>,"b":1}: a deep member followed by another key
    unclosedArray, // [[[... never closed
};

// A JSON text nested `depth` levels deep.
QByteArray deepJson(DeepShape shape, int depth = kHostileDepth);

// Deterministic damaged forms of a valid JSON text: cuts, flipped bytes, numbers replaced by huge, overflowing
// or negative-zero ones, values replaced by values of other kinds, deep values and invalid UTF-8 inside
// texts. Mutations placed at an offset or a value use at most `perKind` places of each kind, spread over the
// text (every place when there are fewer).
QList<JsonMutation> jsonMutations(const QByteArray& text, int perKind);

} // namespace zanthor::test
