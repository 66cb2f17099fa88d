#pragma once

#include "base/records/record_json_text.h"
#include "core/storages/settings_store.h"

#include <QStringList>

#include <string>
#include <vector>

// Stored lists of records: a JSON list in one text, or a list of texts that each hold one JSON object.
// An element that does not read as a record is skipped, so one damaged element never costs the others;
// a text that is not a JSON list at all fails the read.

// A JSON list kept under one key, with its last decoded form and the JSON of each element, so that a
// read does not parse the same text again and a write encodes only the elements that changed. The
// cache follows the store because LocalStorage is the store's only writer; a text it did not write
// itself (another file opened, a write that failed) is parsed anew.
template <RecordType T>
class StoredJsonList {
public:
    explicit StoredJsonList(QString key) : m_key(std::move(key)) {}

    // The list of the stored text, "[]" when the key is absent.
    QList<T> read(const SettingsStore& store) {
        const QByteArray text = store.utf8Text(m_key).value_or(QByteArrayLiteral("[]"));
        if (text.constData() == m_text.constData() && text.size() == m_text.size())
            return m_list;
        if (text == m_text) {
            m_text = text;
            return m_list;
        }
        const Json array = parseJson(text);
        if (!array.is_array())
            throwTypeError(array, "List<dynamic>");
        QList<T> list;
        std::vector<std::string> parts;
        list.reserve(qsizetype(array.size()));
        for (const auto& element : array) {
            try {
                list.append(ValueCodec<T>::read(element, nullptr));
                parts.push_back(encode(list.last()));
            } catch (const std::exception&) {
            }
        }
        remember(text, list, std::move(parts));
        return list;
    }

    // Writes the list whole; the elements equal to those last read or written keep their JSON.
    void write(SettingsStore& store, const QList<T>& list) {
        const SettingsStore::TextChange written = change(list);
        store.setUtf8Text(m_key, *written.utf8);
    }

    // The write of the list whole, for a transaction of several keys; remembered as written.
    SettingsStore::TextChange change(const QList<T>& list) {
        std::vector<std::string> parts;
        parts.reserve(size_t(list.size()));
        qsizetype previous = 0;
        for (const T& element : list) {
            // Lists change in one place at a time: an element stays, goes or is replaced.
            if (previous < m_list.size() && element == m_list[previous]) {
                parts.push_back(m_parts[size_t(previous++)]);
            } else if (previous + 1 < m_list.size() && element == m_list[previous + 1]) {
                parts.push_back(m_parts[size_t(previous + 1)]);
                previous += 2;
            } else {
                parts.push_back(encode(element));
                ++previous;
            }
        }
        qsizetype size = 2 + qsizetype(parts.size());
        for (const auto& part : parts)
            size += qsizetype(part.size());
        QByteArray text;
        text.reserve(size);
        text += '[';
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                text += ',';
            text.append(parts[i].data(), qsizetype(parts[i].size()));
        }
        text += ']';
        // Remembered first: the store announces the write, and its listeners read the list at once.
        remember(text, list, std::move(parts));
        return {m_key, text};
    }

private:
    static std::string encode(const T& element) {
        return recordToJsonText(element);
    }
    void remember(const QByteArray& text, const QList<T>& list, std::vector<std::string> parts) {
        m_text = text;
        m_list = list;
        m_parts = std::move(parts);
    }

    QString m_key;
    QByteArray m_text;
    QList<T> m_list;
    std::vector<std::string> m_parts;
};

template <RecordType T>
QList<T> readRecordTexts(const QStringList& texts) {
    QList<T> list;
    list.reserve(texts.size());
    for (const auto& text : texts) {
        try {
            list.append(ValueCodec<T>::read(parseJson(text), nullptr));
        } catch (const std::exception&) {
        }
    }
    return list;
}

template <RecordType T>
QStringList writeRecordTexts(const QList<T>& list) {
    QStringList texts;
    texts.reserve(list.size());
    for (const auto& record : list)
        texts.append(dumpJson(recordToJson(record)));
    return texts;
}
