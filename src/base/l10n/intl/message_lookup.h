#pragma once

#include "base/l10n/intl/message_key.h"

#include <QString>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

// One row of a message table as written in its source: a key and its text. A text with arguments
// marks the place of argument i with "{i}".
struct MessageEntry {
    MessageKey key;
    std::u16string_view text;
};

// Every "{" of the text opens the place "{i}" of one of the arity arguments.
constexpr bool messagePlacesFit(std::u16string_view text, int arity) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'{')
            continue;
        if (i + 2 >= text.size() || text[i + 2] != u'}' || text[i + 1] < u'0' || text[i + 1] >= u'0' + arity)
            return false;
    }
    return true;
}

// Index of the first row that breaks a table's shape (key out of the order of messages.def, empty text,
// a "{" that is not the place of one of the key's arguments); kMessageCount for a whole table.
consteval std::size_t firstBadMessageEntry(std::span<const MessageEntry, kMessageCount> entries) {
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const MessageEntry& entry = entries[i];
        const int arity = messageArity(entry.key);
        if (messageIndex(entry.key) != i || entry.text.empty() || (arity > 0 && !messagePlacesFit(entry.text, arity)))
            return i;
    }
    return kMessageCount;
}

// The message table of one language: every key's text, built once from the table's rows.
class MessageLookup {
public:
    MessageLookup(QString localeName, std::span<const MessageEntry, kMessageCount> entries);

    const QString& localeName() const { return m_localeName; }

    // A fixed text.
    QString message(MessageKey key) const { return m_texts[messageIndex(key)]; }
    // A text with arguments: the pieces of the text joined with the arguments, which are never read again.
    QString message(MessageKey key, std::initializer_list<QStringView> args) const;

private:
    QString m_localeName;
    std::array<QString, kMessageCount> m_texts;
};
