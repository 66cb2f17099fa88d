#include "base/l10n/intl/message_lookup.h"

MessageLookup::MessageLookup(QString localeName, std::span<const MessageEntry, kMessageCount> entries)
    : m_localeName(std::move(localeName)) {
    // The rows are literals of static storage, so the texts point at them without copying.
    for (const MessageEntry& entry : entries)
        m_texts[messageIndex(entry.key)] =
            QString::fromRawData(reinterpret_cast<const QChar*>(entry.text.data()), qsizetype(entry.text.size()));
}

QString MessageLookup::message(MessageKey key, std::initializer_list<QStringView> args) const {
    const QString& pattern = m_texts[messageIndex(key)];
    QString result;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i + 2 < pattern.size(); ++i) {
        if (pattern[i] != u'{' || pattern[i + 2] != u'}')
            continue;
        const int arg = pattern[i + 1].unicode() - u'0';
        if (arg < 0 || arg >= int(args.size()))
            continue;
        result += QStringView(pattern).sliced(pieceStart, i - pieceStart);
        result += args.begin()[arg];
        pieceStart = i + 3;
        i += 2;
    }
    result += QStringView(pattern).sliced(pieceStart);
    return result;
}
