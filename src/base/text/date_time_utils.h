#pragma once

#include "base/records/date_time.h"

#include <QString>

#include <optional>

// A date pattern ("dd-MM-yyyy", "HH:mm:ss | dd-MM-yyyy") in the letters of QDateTime::toString:
// yyyy, MM, dd, HH, mm, ss, text in single quotes; other characters are copied.
class DateFormat {
public:
    explicit DateFormat(QString pattern) : m_pattern(std::move(pattern)) {}

    const QString& pattern() const { return m_pattern; }
    // The moment in its own zone, without conversion.
    QString format(const DateTime& moment) const;
    // Reads a text that follows the pattern exactly, as local time; throws std::invalid_argument otherwise.
    DateTime parse(const QString& text) const;

private:
    QString m_pattern;
};

// Dates of the back end's reservation and ticket data, and small date routines of the screens.
class DateTimeUtils {
public:
    const DateFormat serverDateFormat{QStringLiteral("yyyy-MM-dd")};
    const DateFormat displayDateFormat{QStringLiteral("dd-MM-yyyy")};

    static const DateTimeUtils& instance();

    // The calendar day of date (in its own zone) at the hour and minute of "HH:mm", local time.
    // Throws std::invalid_argument when a part is no whole number, std::out_of_range without ":".
    static DateTime parseToDateTimeFromHour(const DateTime& date, const QString& hourMinute);
    // "" without a date.
    static QString formatToString(const QString& pattern, const std::optional<DateTime>& date);
    // How long before `now` the moment was, in the current language ("5 minute(s) ago"); "just done" under a
    // minute and for moments ahead. Months count 30 days, years 12 such months.
    static QString calcElapsedTime(const DateTime& moment, const DateTime& now);
};

struct AppDateTimeExtension {
    // True when both fall on the same calendar day, each in its own zone.
    static bool compareToWithoutTime(const DateTime& a, const DateTime& b);
    // Strictly after the start of firstDay's calendar day less 1 ms, strictly before the start of
    // lastDay's calendar day plus 86 400 s.
    static bool inRangeDate(const DateTime& date, const DateTime& lastDay, const DateTime& firstDay);
};
