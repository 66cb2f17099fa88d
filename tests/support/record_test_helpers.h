#pragma once

#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "base/records/record.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QtTest>

#include <functional>

namespace zanthor::test {

// Reads a record from JSON and gives its written form.
using RecordWriter = std::function<QString(const Json&)>;
// Record writers by type name.
using RecordTable = QHash<QString, RecordWriter>;

// Reads a record, checks that its written form reads back equal, and gives the written form.
template <class T>
RecordWriter roundTrip() {
    return [](const Json& input) {
        const T record = recordFromJson<T>(input);
        const Json written = recordToJson(record);
        if (!(recordFromJson<T>(written) == record) || qHash(recordFromJson<T>(written)) != qHash(record))
            return QStringLiteral("<differs after reading back>");
        return toQString(written.dump());
    };
}

// Reads a record and gives its written form.
template <class T>
RecordWriter readWrite() {
    return [](const Json& input) {
        return toQString(recordToJson(recordFromJson<T>(input)).dump());
    };
}

template <class T>
T read(const char* text) {
    return recordFromJson<T>(Json::parse(text));
}

inline bool isTypeMismatch(const QString& message) {
    return message.contains(QStringLiteral("is not a subtype of type"));
}

inline bool isTypeMismatchOrFormat(const QString& message) {
    return isTypeMismatch(message) || message.startsWith(QStringLiteral("FormatException"));
}

inline bool isAnyReadError(const QString&) {
    return true;
}

// Whether reading the text as a T fails with a message that `accepts` takes.
template <class T>
bool readFailsWith(const QString& text, bool (*accepts)(const QString&)) {
    try {
        recordFromJson<T>(Json::parse(text.toStdString()));
    } catch (const RecordError& error) {
        return accepts(QString::fromUtf8(error.what()));
    }
    return false;
}

// Whether reading the text as a T fails on a wrong type or format.
template <class T>
bool readFails(const QString& text) {
    return readFailsWith<T>(text, isTypeMismatchOrFormat);
}

// Whether reading the text as a T fails on a wrong type.
template <class T>
bool readFailsOnType(const QString& text) {
    return readFailsWith<T>(text, isTypeMismatch);
}

// The columns of a read-and-write table: the record type, the input and its written form
// (empty: the read fails).
inline void addReadAndWriteColumns() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");
}

// Checks the current row of a read-and-write table against the records' writers; a failing
// read must fail with a message that `accepts` takes.
inline void checkReadAndWrite(const RecordTable& records, bool (*accepts)(const QString&) = isTypeMismatchOrFormat) {
    QFETCH(QString, type);
    QFETCH(QString, input);
    QFETCH(QString, written);
    QVERIFY(records.contains(type));
    const Json source = Json::parse(input.toStdString());
    if (written.isEmpty()) {
        try {
            records[type](source);
            QFAIL("the read should fail");
        } catch (const RecordError& error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(accepts(text), qPrintable(text));
        }
        return;
    }
    QCOMPARE(records[type](source), written);
}

// Makes the language current in the message catalogue, keeping the locale that formats numbers and dates.
inline void useLanguage(const QString& code) {
    const QLocale formatting;
    S::load(Locale{code, std::nullopt, std::nullopt});
    QLocale::setDefault(formatting);
}

// Sets the current language for one scope.
class LanguageScope {
public:
    explicit LanguageScope(const QString& code) : m_previous(S::currentLanguageCode()) { useLanguage(code); }
    ~LanguageScope() { useLanguage(m_previous); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    QString m_previous;
};

} // namespace zanthor::test
