#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

// A moment with microsecond precision that remembers whether it is UTC or local time.
// Two date-times are equal when they name the same moment in the same kind of zone.
class DateTime {
public:
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(qint64 milliseconds, bool isUtc = false);
    static DateTime fromQDateTime(const QDateTime& value);
    // Components out of range roll over (month 13 is January of the next year).
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);

    // ISO-8601: a date alone, or date and time split by "T" or a space, optional fraction of a second,
    // optional "Z" or offset. Without a zone the text is local time; with one it is UTC.
    static std::optional<DateTime> tryParse(QStringView text);

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return {m_micros, true}; }
    DateTime toLocal() const { return {m_micros, false}; }
    QDateTime toQDateTime() const;

    // Calendar fields in the date-time's own zone.
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const; // 1 = Monday ... 7 = Sunday

    DateTime addMicroseconds(qint64 microseconds) const { return {m_micros + microseconds, m_utc}; }
    DateTime addSeconds(qint64 seconds) const { return addMicroseconds(seconds * 1'000'000); }
    DateTime addDays(qint64 days) const { return addSeconds(days * 86'400); }
    qint64 microsecondsTo(const DateTime& other) const { return other.m_micros - m_micros; }

    // "yyyy-MM-dd HH:mm:ss.mmm" (+ three more digits when there are microseconds) and "Z" when UTC.
    QString toText() const;
    // "yyyy-MM-ddTHH:mm:ss.mmm" (+ microseconds when not zero) and "Z" when UTC.
    QString toIso8601() const;

    bool operator==(const DateTime&) const = default;
    std::strong_ordering operator<=>(const DateTime& other) const { return m_micros <=> other.m_micros; }

private:
    DateTime(qint64 micros, bool utc) : m_micros(micros), m_utc(utc) {}
    struct Fields {
        int year, month, day, hour, minute, second, microsecond;
    };
    Fields fields() const;
    QString format(QChar separator) const;

    qint64 m_micros = 0;
    bool m_utc = true;
};

size_t qHash(const DateTime& value, size_t seed = 0);
