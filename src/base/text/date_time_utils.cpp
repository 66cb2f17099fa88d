/*
 * Formats, parses and compares dates for display and input. Parsing reports bad text by
 * exceptions, while the other routines work on calendar fields or on the distance between two
 * moments. The calendar fields are taken as the moment shows them, in its own zone, and are not
 * converted first.
 */
#include "base/text/date_time_utils.h"

#include "base/l10n/l10n.h"

#include <stdexcept>

namespace {

int parseWholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument("FormatException: Invalid radix-10 number: " + text.toStdString());
    return value;
}

// Year, month and day are reused as local time, so the calendar date stays the same even where the
// instant shifts.
DateTime startOfDay(const DateTime& moment) {
    return DateTime::local(moment.year(), moment.month(), moment.day());
}

} // namespace

QString DateFormat::format(const DateTime& moment) const {
    return moment.toQDateTime().toString(m_pattern);
}

DateTime DateFormat::parse(const QString& text) const {
    const QDateTime parsed = QDateTime::fromString(text, m_pattern);
    if (!parsed.isValid())
        throw std::invalid_argument("FormatException: Trying to read " + m_pattern.toStdString() + " from " +
                                    text.toStdString());
    return DateTime::fromQDateTime(parsed);
}

// The local static is built at the first call, once even with several threads.
const DateTimeUtils& DateTimeUtils::instance() {
    static const DateTimeUtils utils;
    return utils;
}

DateTime DateTimeUtils::parseToDateTimeFromHour(const DateTime& date, const QString& hourMinute) {
    const QStringList parts = hourMinute.split(QLatin1Char(':'));
    // The hour is read before the parts are counted: "x" fails as a number, "14" for its missing
    // colon. In "14:30:15" the third part is ignored.
    const int hour = parseWholeNumber(parts.at(0));
    if (parts.size() < 2)
        throw std::out_of_range("RangeError: no \":\" in " + hourMinute.toStdString());
    const int minute = parseWholeNumber(parts.at(1));
    return DateTime::local(date.year(), date.month(), date.day(), hour, minute);
}

QString DateTimeUtils::formatToString(const QString& pattern, const std::optional<DateTime>& date) {
    if (!date)
        return {};
    return DateFormat(pattern).format(*date);
}

QString DateTimeUtils::calcElapsedTime(const DateTime& moment, const DateTime& now) {
    const S& s = S::current();
    // Negative for a moment ahead of now, which the first test below turns into "just done".
    const qint64 seconds = moment.microsecondsTo(now) / 1'000'000;
    const auto ago = [&s](qint64 count, const QString& unit) {
        return QString::number(count) + QLatin1Char(' ') + unit + QLatin1Char(' ') + s.time_before();
    };
    if (seconds < 60)
        return s.just_done();
    if (seconds < 3600)
        return ago(seconds / 60, s.minutes());
    if (seconds < 86'400)
        return ago(seconds / 3600, s.hours());
    // Each division drops the remainder: 59 days are 1 month, 359 days are 11 months, and 360 days
    // make 12 months, shown as 1 year.
    const qint64 days = seconds / 86'400;
    if (days < 30)
        return ago(days, s.days());
    const qint64 months = days / 30;
    if (months < 12)
        return ago(months, s.months());
    return ago(months / 12, s.years());
}

bool AppDateTimeExtension::compareToWithoutTime(const DateTime& a, const DateTime& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// The last day comes before the first in the parameters. With 1 March as first and 3 March as last
// day, 1 March 00:00 and 3 March 23:59 are inside, 4 March 00:00 is outside.
bool AppDateTimeExtension::inRangeDate(const DateTime& date, const DateTime& lastDay, const DateTime& firstDay) {
    const DateTime after = startOfDay(firstDay).addMicroseconds(-1000);
    const DateTime before = startOfDay(lastDay).addSeconds(86'400);
    return after < date && date < before;
}
