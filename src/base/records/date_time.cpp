#include "base/records/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date; month and day may be out of range.
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day) {
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (month <= 0) {
        month += 12;
        year -= 1;
    }
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yoe = year - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int& year, int& month, int& day) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 wallMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second, qint64 micro) {
    return daysFromCivil(year, month, day) * kMicrosPerDay + ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond +
           micro;
}

// Offset of local time from UTC at a local wall-clock moment, in seconds.
qint64 localOffsetAtWall(qint64 wall) {
    const qint64 ms = floorDiv(wall, 1000);
    const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    const QDateTime asLocal(asUtc.date(), asUtc.time(), Qt::LocalTime);
    return asLocal.offsetFromUtc();
}

qint64 localOffsetAtInstant(qint64 micros) {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::LocalTime).offsetFromUtc();
}

QString pad(qint64 value, int width) {
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc) {
    return {microseconds, isUtc};
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 milliseconds, bool isUtc) {
    return {milliseconds * 1000, isUtc};
}

DateTime DateTime::fromQDateTime(const QDateTime& value) {
    return {value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC};
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
    const qint64 wall = wallMicros(year, month, day, hour, minute, second, qint64(millisecond) * 1000 + microsecond);
    return {wall - localOffsetAtWall(wall) * kMicrosPerSecond, false};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
    return {wallMicros(year, month, day, hour, minute, second, qint64(millisecond) * 1000 + microsecond), true};
}

namespace {

// The number of `count` ASCII digits at `at`; false when the text has fewer there.
bool digitsAt(QStringView text, qsizetype at, qsizetype count, qint64& value) {
    if (at < 0 || at + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

bool charAt(QStringView text, qsizetype at, char16_t c) {
    return at < text.size() && text[at].unicode() == c;
}

// The forms replies carry ("2026-03-05", "2026-03-05 11:20:00", "2024-05-06T07:08:09.123456Z",
// "…+07:00"), read without the pattern, the same way; none for any other form, which the pattern reads.
std::optional<DateTime> readCommonForm(QStringView text) {
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
    if (!digitsAt(text, 0, 4, year) || !charAt(text, 4, u'-') || !digitsAt(text, 5, 2, month) ||
        !charAt(text, 7, u'-') || !digitsAt(text, 8, 2, day))
        return std::nullopt;
    qsizetype at = 10;
    if (at == text.size())
        return DateTime::local(int(year), int(month), int(day));
    if (!(charAt(text, at, u'T') || charAt(text, at, u' ')) || !digitsAt(text, at + 1, 2, hour) ||
        !charAt(text, at + 3, u':') || !digitsAt(text, at + 4, 2, minute) || !charAt(text, at + 6, u':') ||
        !digitsAt(text, at + 7, 2, second))
        return std::nullopt;
    at += 9;
    if (charAt(text, at, u'.') || charAt(text, at, u',')) {
        qsizetype end = at + 1;
        qint64 digit = 0;
        while (digitsAt(text, end, 1, digit))
            ++end;
        if (end == at + 1)
            return std::nullopt;
        // Rounded to the microsecond from the first seven digits, as many as were given.
        qint64 seven = 0;
        for (qsizetype i = at + 1; i < at + 8; ++i)
            seven = seven * 10 + (i < end ? text[i].unicode() - u'0' : 0);
        micro = (seven + 5) / 10;
        at = end;
    }
    const qint64 wall = wallMicros(year, month, day, hour, minute, second, micro);
    if (at == text.size())
        return DateTime::fromMicrosecondsSinceEpoch(wall - localOffsetAtWall(wall) * kMicrosPerSecond, false);
    if ((charAt(text, at, u'Z') || charAt(text, at, u'z')) && at + 1 == text.size())
        return DateTime::fromMicrosecondsSinceEpoch(wall, true);
    qint64 offsetHours = 0;
    qint64 offsetMinutes = 0;
    if ((charAt(text, at, u'+') || charAt(text, at, u'-')) && at + 6 == text.size() &&
        digitsAt(text, at + 1, 2, offsetHours) && charAt(text, at + 3, u':') &&
        digitsAt(text, at + 4, 2, offsetMinutes)) {
        const qint64 offset = (offsetHours * 60 + offsetMinutes) * 60 * (charAt(text, at, u'-') ? -1 : 1);
        return DateTime::fromMicrosecondsSinceEpoch(wall - offset * kMicrosPerSecond, true);
    }
    return std::nullopt;
}

} // namespace

std::optional<DateTime> DateTime::tryParse(QStringView text) {
    if (auto common = readCommonForm(text))
        return common;
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QString subject = text.toString();
    const auto match = pattern.match(subject);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&](int group) {
        return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toLongLong();
    };
    qint64 micro = 0;
    if (const QStringView fraction = match.capturedView(7); !fraction.isEmpty()) {
        // Rounded to the microsecond, as many digits as were given.
        const QString digits = fraction.left(7).toString().leftJustified(7, QLatin1Char('0'));
        micro = (digits.toLongLong() + 5) / 10;
    }
    const qint64 wall = wallMicros(number(1), number(2), number(3), number(4), number(5), number(6), micro);
    if (match.capturedView(8).isEmpty()) {
        const qint64 offset = localOffsetAtWall(wall);
        return DateTime(wall - offset * kMicrosPerSecond, false);
    }
    qint64 offsetSeconds = 0;
    if (!match.capturedView(9).isEmpty()) {
        offsetSeconds = (number(10) * 60 + number(11)) * 60;
        if (match.capturedView(9) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    return DateTime(wall - offsetSeconds * kMicrosPerSecond, true);
}

qint64 DateTime::millisecondsSinceEpoch() const {
    return floorDiv(m_micros, 1000);
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(),
                                          m_utc ? QTimeZone::utc() : QTimeZone::systemTimeZone());
}

DateTime::Fields DateTime::fields() const {
    const qint64 wall = m_utc ? m_micros : m_micros + localOffsetAtInstant(m_micros) * kMicrosPerSecond;
    const qint64 days = floorDiv(wall, kMicrosPerDay);
    qint64 rest = wall - days * kMicrosPerDay;
    Fields f{};
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = int(rest / (3600 * kMicrosPerSecond));
    rest %= 3600 * kMicrosPerSecond;
    f.minute = int(rest / (60 * kMicrosPerSecond));
    rest %= 60 * kMicrosPerSecond;
    f.second = int(rest / kMicrosPerSecond);
    f.microsecond = int(rest % kMicrosPerSecond);
    return f;
}

int DateTime::year() const {
    return fields().year;
}
int DateTime::month() const {
    return fields().month;
}
int DateTime::day() const {
    return fields().day;
}
int DateTime::hour() const {
    return fields().hour;
}
int DateTime::minute() const {
    return fields().minute;
}
int DateTime::second() const {
    return fields().second;
}
int DateTime::millisecond() const {
    return fields().microsecond / 1000;
}
int DateTime::microsecond() const {
    return fields().microsecond % 1000;
}

int DateTime::weekday() const {
    const Fields f = fields();
    const qint64 days = daysFromCivil(f.year, f.month, f.day); // 1970-01-01 was a Thursday
    return int(((days % 7 + 7) % 7 + 3) % 7) + 1;
}

QString DateTime::format(QChar separator) const {
    const Fields f = fields();
    const int absYear = f.year < 0 ? -f.year : f.year;
    QString year = absYear >= 10000 ? QString::number(absYear) : pad(absYear, 4);
    if (f.year < 0)
        year.prepend(QLatin1Char('-'));
    QString text = year + QLatin1Char('-') + pad(f.month, 2) + QLatin1Char('-') + pad(f.day, 2) + separator +
                   pad(f.hour, 2) + QLatin1Char(':') + pad(f.minute, 2) + QLatin1Char(':') + pad(f.second, 2) +
                   QLatin1Char('.') + pad(f.microsecond / 1000, 3);
    if (f.microsecond % 1000 != 0)
        text += pad(f.microsecond % 1000, 3);
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}

QString DateTime::toText() const {
    return format(QLatin1Char(' '));
}

QString DateTime::toIso8601() const {
    return format(QLatin1Char('T'));
}

size_t qHash(const DateTime& value, size_t seed) {
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}
