/*
 * Pins down the date helpers: elapsed-time wording, setting an hour and minute on a date,
 * formatting, strict server-date parsing and whole-day comparisons. English texts are loaded once
 * before the first test because the elapsed-time rows compare translated wording. Inputs are fixed
 * dates, so results do not depend on the day the tests run. Several rows use UTC values to
 * separate helpers that read a value's own calendar fields from those that compare moments.
 */
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"

#include <stdexcept>

Q_DECLARE_METATYPE(DateTime)

class TestDateTimeUtils : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { S::load(Locale{QStringLiteral("en"), std::nullopt, std::nullopt}); }
    void elapsedTime_data();
    void elapsedTime();
    void parseToDateTimeFromHour_data();
    void parseToDateTimeFromHour();
    void parseToDateTimeFromHourFailures_data();
    void parseToDateTimeFromHourFailures();
    void formatToString_data();
    void formatToString();
    void serverDateFormatReadsOnlyItsPattern();
    void inRangeDateBounds_data();
    void inRangeDateBounds();
    void compareToWithoutTime();
};

void TestDateTimeUtils::elapsedTime_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    // The units are qint64 so that the products match the column type; Qt Test rejects a row whose
    // value has another type, which is why the plain 59 below is converted explicitly.
    const qint64 minute = 60, hour = 3600, day = 86'400;
    QTest::newRow("59 s") << qint64(59) << "just done";
    QTest::newRow("60 s") << minute << "1 minute(s) ago";
    QTest::newRow("59 min 59 s") << 59 * minute + 59 << "59 minute(s) ago";
    QTest::newRow("60 min") << hour << "1 hour(s) ago";
    QTest::newRow("23 h 59 min") << 23 * hour + 59 * minute << "23 hour(s) ago";
    QTest::newRow("24 h") << day << "1 day(s) ago";
    QTest::newRow("29 days") << 29 * day << "29 day(s) ago";
    // A month counts as 30 days and a year as 360, both rounded down: 359 / 30 gives 11 months,
    // 360 days make 1 year, and 800 / 360 gives 2 years.
    QTest::newRow("30 days") << 30 * day << "1 month(s) ago";
    QTest::newRow("359 days") << 359 * day << "11 month(s) ago";
    QTest::newRow("360 days") << 360 * day << "1 year(s) ago";
    QTest::newRow("800 days") << 800 * day << "2 year(s) ago";
    // A moment in the future gives a negative difference and reads like one less than a minute
    // old.
    QTest::newRow("10 min ahead") << -10 * minute << "just done";
}

void TestDateTimeUtils::elapsedTime() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    // The current time is passed in rather than read from the clock. Its 250 ms are carried into
    // the earlier moment too, so the difference is exactly the number of seconds in the row.
    const DateTime now = DateTime::local(2025, 3, 1, 12, 0, 0, 250);
    QCOMPARE(DateTimeUtils::calcElapsedTime(now.addSeconds(-secondsAgo), now), expected);
}

void TestDateTimeUtils::parseToDateTimeFromHour_data() {
    QTest::addColumn<DateTime>("date");
    QTest::addColumn<QString>("hourMinute");
    QTest::addColumn<DateTime>("expected");
    // The date carries a time down to microseconds, and the expected values have none of it: the
    // whole time of day is replaced, not just hour and minute.
    const DateTime day = DateTime::local(2026, 1, 1, 17, 45, 30, 123, 456);
    QTest::newRow("two digits") << day << "08:00" << DateTime::local(2026, 1, 1, 8, 0);
    QTest::newRow("one digit each") << day << "8:5" << DateTime::local(2026, 1, 1, 8, 5);
    QTest::newRow("seconds part ignored") << day << "23:59:30" << DateTime::local(2026, 1, 1, 23, 59);
    QTest::newRow("spaces around numbers") << day << " 9 : 07" << DateTime::local(2026, 1, 1, 9, 7);
    // Hour 24 is not refused but carried into the next day, so 24:10 on 1 January becomes 00:10 on
    // 2 January.
    QTest::newRow("hour 24 rolls over") << day << "24:10" << DateTime::local(2026, 1, 2, 0, 10);
    // Year, month and day come from the UTC value's own fields and the result is local. Converting
    // to local time first would give 2 January in a zone five hours ahead of UTC.
    QTest::newRow("utc date keeps its own day")
        << DateTime::utc(2026, 1, 1, 20, 0) << "08:00" << DateTime::local(2026, 1, 1, 8, 0);
}

void TestDateTimeUtils::parseToDateTimeFromHour() {
    QFETCH(DateTime, date);
    QFETCH(QString, hourMinute);
    QFETCH(DateTime, expected);
    const DateTime result = DateTimeUtils::parseToDateTimeFromHour(date, hourMinute);
    // The text comparison is followed by a separate check that the result is local, whatever kind
    // of date went in.
    QCOMPARE(result.toText(), expected.toText());
    QVERIFY(!result.isUtc());
}

void TestDateTimeUtils::parseToDateTimeFromHourFailures_data() {
    QTest::addColumn<QString>("hourMinute");
    QTest::addColumn<bool>("rangeFailure");
    QTest::newRow("letters in the hour") << "ab:00" << false;
    QTest::newRow("letters in the minute") << "08:xx" << false;
    QTest::newRow("empty minute") << "08:" << false;
    QTest::newRow("hex is not decimal") << "0x8:00" << false;
    // Empty text has no colon either, yet it fails as a bad number, because the hour is read
    // first. "0800" is a readable hour, so that row fails later, when the minute part is not
    // there.
    QTest::newRow("empty text") << "" << false;
    QTest::newRow("no colon") << "0800" << true;
}

void TestDateTimeUtils::parseToDateTimeFromHourFailures() {
    QFETCH(QString, hourMinute);
    QFETCH(bool, rangeFailure);
    const DateTime day = DateTime::local(2026, 1, 1);
    // The macro needs the exception type at compile time, so the table carries a bool and the
    // branch picks the type.
    if (rangeFailure)
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, DateTimeUtils::parseToDateTimeFromHour(day, hourMinute));
    else
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DateTimeUtils::parseToDateTimeFromHour(day, hourMinute));
}

void TestDateTimeUtils::formatToString_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<std::optional<DateTime>>("date");
    QTest::addColumn<QString>("expected");
    const DateTime moment = DateTime::local(2024, 7, 9, 6, 5, 4);
    QTest::newRow("absent") << "HH:mm:ss" << std::optional<DateTime>() << "";
    QTest::newRow("time") << "HH:mm:ss" << std::optional(moment) << "06:05:04";
    QTest::newRow("time and date") << "HH:mm:ss dd/MM/yyyy" << std::optional(moment) << "06:05:04 09/07/2024";
    QTest::newRow("minutes and date") << "HH:mm dd-MM-yyyy" << std::optional(moment) << "06:05 09-07-2024";
    // The UTC fields are printed as they stand; a conversion to local time would show 1 January
    // 2025 in zones ahead of UTC.
    QTest::newRow("utc without conversion")
        << "HH:mm dd/MM/yyyy" << std::optional(DateTime::utc(2024, 12, 31, 23, 30)) << "23:30 31/12/2024";
}

void TestDateTimeUtils::formatToString() {
    QFETCH(QString, pattern);
    QFETCH(std::optional<DateTime>, date);
    QFETCH(QString, expected);
    QCOMPARE(DateTimeUtils::formatToString(pattern, date), expected);
}

void TestDateTimeUtils::serverDateFormatReadsOnlyItsPattern() {
    const DateFormat& format = DateTimeUtils::instance().serverDateFormat;
    QCOMPARE(format.parse("2026-01-01"), DateTime::local(2026, 1, 1));
    QCOMPARE(DateTimeUtils::instance().displayDateFormat.format(DateTime::local(2026, 2, 3)), "03-02-2026");
    // In turn: display order, wrong separator, a day that does not exist, no text, and a valid
    // date followed by a time. Each must throw rather than be read in part or rolled over.
    for (const char* text : {"01-01-2026", "2026/01/01", "2026-02-30", "", "2026-01-01 08:00"})
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, format.parse(text));
}

void TestDateTimeUtils::inRangeDateBounds_data() {
    QTest::addColumn<DateTime>("date");
    QTest::addColumn<bool>("inRange");
    // The test passes 8 June 18:00 and 10 June 07:30 as the range, but whole days count: it runs
    // from the start of 8 June up to, but not including, the start of 11 June.
    const DateTime firstStart = DateTime::local(2025, 6, 8);
    const DateTime lastEnd = DateTime::local(2025, 6, 11);
    QTest::newRow("start of first day") << firstStart << true;
    QTest::newRow("1 ms before first day") << firstStart.addMicroseconds(-1000) << false;
    // The lower limit lies 1 ms before midnight and is itself excluded, so a moment 999 µs before
    // the first day already counts as in range.
    QTest::newRow("1 us after that") << firstStart.addMicroseconds(-999) << true;
    QTest::newRow("last microsecond of last day") << lastEnd.addMicroseconds(-1) << true;
    QTest::newRow("day after last day") << lastEnd << false;
    QTest::newRow("same moment in utc") << firstStart.toUtc() << true;
}

void TestDateTimeUtils::inRangeDateBounds() {
    QFETCH(DateTime, date);
    QFETCH(bool, inRange);
    const DateTime firstDay = DateTime::local(2025, 6, 8, 18, 0);
    const DateTime lastDay = DateTime::local(2025, 6, 10, 7, 30);
    // The last day comes before the first in the argument list; both are dates with a time, so
    // swapping them still compiles.
    QCOMPARE(AppDateTimeExtension::inRangeDate(date, lastDay, firstDay), inRange);
}

void TestDateTimeUtils::compareToWithoutTime() {
    QVERIFY(AppDateTimeExtension::compareToWithoutTime(DateTime::local(2025, 6, 8, 0, 0),
                                                       DateTime::local(2025, 6, 8, 23, 59, 59)));
    // One minute apart but on different calendar days, so the answer is false; the length of the
    // gap plays no part.
    QVERIFY(!AppDateTimeExtension::compareToWithoutTime(DateTime::local(2025, 6, 8, 23, 59),
                                                        DateTime::local(2025, 6, 9, 0, 0)));
    QVERIFY(!AppDateTimeExtension::compareToWithoutTime(DateTime::local(2025, 6, 8), DateTime::local(2024, 6, 8)));
}

ZANTHOR_TEST(TestDateTimeUtils)
#include "tst_date_time_utils.moc"
