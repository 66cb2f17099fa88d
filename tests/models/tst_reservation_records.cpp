/*
 * Pins down how a reservation is read from loosely typed JSON, written back and interpreted.
 * Reading turns texts such as "2" or "[1, 2]" into numbers and lists and fills in defaults; the
 * later slots then derive a status, table names, a local start time and a work shift from those
 * fields. Expected titles are English, so initTestCase sets the language first and the one slot
 * that changes it sets it back. Besides the language, the slots share only constant input and
 * build their own records.
 */
#include "base/l10n/l10n.h"
#include "models/reservation_model.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

// Lets WorkShiftEnum be a test column, since addColumn and QFETCH pass values through Qt's
// meta-type system. It stands at global scope, ahead of the first use.
Q_DECLARE_METATYPE(WorkShiftEnum)

using namespace zanthor::test;

namespace {

// The first entry gives several numbers and truth values as text, even the list of table ids, and
// adds a key that the record does not know. The second has a text id and leaves nearly everything
// out, so it shows the defaults.
const char* const kReservationList = R"([
  {"id": 101, "customer": {"id": "c-9", "name": "Anh Minh", "phone_number": "0912345678"}, "status": "2",
   "status_name": "Đã tiếp nhận", "reservation_date": "2026-05-20", "start_time": "18:30", "end_time": "20:30",
   "table": "Bàn 1, Bàn 2", "guest": "6", "amount_adult": "4", "amount_children": 2, "has_birthday": "true",
   "reject_reason": "", "is_online": false, "table_id": "[1, 2]", "info_order": "", "from_sale": "false",
   "note": "Gần cửa sổ", "is_update": "false", "sale_name": "Thu", "sale_code": "S01",
   "created_at": "2026-05-18T09:00:00Z", "nguon_khach": {"code": 3}, "isElderly": true, "unknown_key": 1},
  {"id": "R-102", "status": 16, "table_id": [3]}
])";

// Sets just the three fields that the comparison and table name tests vary; the others keep the
// built-in values, so two results differ only by the arguments.
ReservationModel reservationWith(qint64 status, std::optional<QString> table, QList<qint64> tableId) {
    ReservationModel reservation;
    reservation.status = status;
    reservation.table = std::move(table);
    reservation.tableId = std::move(tableId);
    return reservation;
}

} // namespace

class ReservationRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other slots. The titles expected in statusValues rely on
    // it.
    void initTestCase() { S::load(Locale{QStringLiteral("en")}); }

    void reservationListReadsAndWritesBack() {
        const auto list = recordListFromJson<ReservationModel>(Json::parse(kReservationList));
        QCOMPARE(list.size(), 2);
        const ReservationModel& first = list[0];
        QCOMPARE(first.getReservationStatus(), ReservationStatus::accept);
        QCOMPARE(first.customer->phoneNumber, QStringLiteral("0912345678"));
        QCOMPARE(first.guest, 6);
        QCOMPARE(first.amountAdult, std::optional<qint64>(4));
        QCOMPARE(first.hasBirthday, true);
        QCOMPARE(first.fromSale, false);
        QCOMPARE(first.isUpdate, std::optional<bool>(false));
        QCOMPARE(first.tableId, (QList<qint64>{1, 2}));
        QCOMPARE(first.customerSource, JsonValue(Json::parse(R"({"code": 3})")));
        // Reading does not keep the source object: rawData stays empty even though the input had
        // an unknown key.
        QVERIFY(!first.rawData.has_value());
        QCOMPARE(list[1].getReservationStatus(), ReservationStatus::process);
        // The second entry has no amount_adult, and the reader gives 0 instead of leaving the
        // optional empty.
        QCOMPARE(list[1].amountAdult, std::optional<qint64>(0));

        const Json written = recordToJson(first);
        // The input entry has 25 keys, and 24 remain without unknown_key. A field added to the
        // written form changes this number. The size_t cast is there because QCOMPARE wants both
        // sides of one type.
        QCOMPARE(written.size(), size_t(24));
        QVERIFY(!written.contains("rawData"));
        // The ids arrived as the text "[1, 2]" but leave as a real JSON array.
        QCOMPARE(QString::fromStdString(written["table_id"].dump()), QStringLiteral("[1,2]"));
        QCOMPARE(recordFromJson<ReservationModel>(written), first);
    }

    // These values come from reading, not from constructing: the next slot shows that a freshly
    // built record has empty optionals where this one has 0 and false.
    void emptyObjectGivesTheReaderDefaults() {
        const auto reservation = recordFromJson<ReservationModel>(Json::object());
        QCOMPARE(reservation.status, 1);
        QCOMPARE(reservation.getReservationStatus(), ReservationStatus::pending);
        QCOMPARE(reservation.reservationDate, QStringLiteral("2026-01-01"));
        QCOMPARE(reservation.startTime, QStringLiteral("08:00"));
        QCOMPARE(reservation.endTime, QStringLiteral("10:00"));
        QCOMPARE(reservation.guest, 1);
        QCOMPARE(reservation.amountAdult, std::optional<qint64>(0));
        QCOMPARE(reservation.amountChildren, std::optional<qint64>(0));
        QCOMPARE(reservation.isUpdate, std::optional<bool>(false));
        QVERIFY(reservation.tableId.isEmpty());
        QVERIFY(reservation.id.isNull() && reservation.customerSource.isNull());
        QVERIFY(!reservation.customer && !reservation.table && !reservation.saleName && !reservation.createdAt);
        QVERIFY(!reservation.rawData.has_value());
    }

    // Writing and reading back is not neutral for a record built in code. The three empty
    // optionals return as 0, 0 and false, and rawData is lost because it is not written.
    void builtInCodeThenReadBack() {
        ReservationModel reservation;
        QVERIFY(!reservation.amountAdult && !reservation.amountChildren && !reservation.isUpdate);
        reservation.rawData = JsonMap(Json::parse(R"({"id": 5, "extra": true})"));
        const auto back = recordFromJson<ReservationModel>(recordToJson(reservation));
        QCOMPARE(back.amountAdult, std::optional<qint64>(0));
        QCOMPARE(back.amountChildren, std::optional<qint64>(0));
        QCOMPARE(back.isUpdate, std::optional<bool>(false));
        QVERIFY(!back.rawData.has_value());
    }

    // Although it is left out of the JSON, rawData still counts in == and appears in the debug
    // text, where {"x": 1} is printed without quotes as {x: 1}.
    void rawDataTakesPartInEqualityAndText() {
        ReservationModel a;
        ReservationModel b;
        b.rawData = JsonMap(Json::parse(R"({"x": 1})"));
        QVERIFY(!(a == b));
        QVERIFY(recordToString(b).contains(QStringLiteral("createdAt: null, rawData: {x: 1}, customerSource: null")));
    }

    // In rows that fail, key and written are blank because lenientFields returns before using
    // them. The other rows give the JSON expected under that one key.
    void lenientFields_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        QTest::newRow("status text") << R"({"status": "2"})" << false << "status"
                                     << "2";
        // Outer spaces and a plus sign are accepted, and the value is written as the plain number
        // 20.
        QTest::newRow("status text with spaces and sign") << R"({"status": " +20 "})" << false << "status"
                                                          << "20";
        // Hexadecimal text is read too: 0x19 is 1 * 16 + 9 = 25.
        QTest::newRow("status hexadecimal text") << R"({"status": "0x19"})" << false << "status"
                                                 << "25";
        QTest::newRow("status word") << R"({"status": "two"})" << true << ""
                                     << "";
        QTest::newRow("status 2.5") << R"({"status": 2.5})" << true << ""
                                    << "";
        // A JSON real is refused even when whole, though the text "2" is accepted.
        QTest::newRow("status 2.0") << R"({"status": 2.0})" << true << ""
                                    << "";
        // Null gives the field's own default, 1 for status and 0 for amount_adult further down.
        QTest::newRow("status null") << R"({"status": null})" << false << "status"
                                     << "1";
        QTest::newRow("status truth value") << R"({"status": true})" << true << ""
                                            << "";
        // 9223372036854775808 is 2^63, one more than a qint64 can hold. The number in the next
        // row, 2^64 - 1, fits an unsigned 64-bit value but not a signed one. Both must fail and
        // not wrap round.
        QTest::newRow("status text beyond 64 bits") << R"({"status": "9223372036854775808"})" << true << ""
                                                    << "";
        QTest::newRow("status number beyond 64 bits") << R"({"status": 18446744073709551615})" << true << ""
                                                      << "";
        QTest::newRow("guest text") << R"({"guest": "12"})" << false << "guest"
                                    << "12";
        QTest::newRow("adults null") << R"({"amount_adult": null})" << false << "amount_adult"
                                     << "0";
        QTest::newRow("children text") << R"({"amount_children": "-1"})" << false << "amount_children"
                                       << "-1";
        QTest::newRow("table ids text") << R"({"table_id": "[4, 7]"})" << false << "table_id"
                                        << "[4,7]";
        // The brackets are optional in the text form, and blank text means an empty list. An empty
        // part between commas is an error, though, and is not skipped.
        QTest::newRow("table ids plain text") << R"({"table_id": "4,7"})" << false << "table_id"
                                              << "[4,7]";
        QTest::newRow("table ids empty brackets") << R"({"table_id": "[]"})" << false << "table_id"
                                                  << "[]";
        QTest::newRow("table ids empty text") << R"({"table_id": " "})" << false << "table_id"
                                              << "[]";
        QTest::newRow("table ids empty part") << R"({"table_id": "4,,7"})" << true << ""
                                              << "";
        // Text is accepted for the list as a whole but not for its elements, and a lone number is
        // not taken as a list of one.
        QTest::newRow("table ids texts in array") << R"({"table_id": ["4", "7"]})" << true << ""
                                                  << "";
        QTest::newRow("table ids number") << R"({"table_id": 4})" << true << ""
                                          << "";
        QTest::newRow("birthday text") << R"({"has_birthday": "true"})" << false << "has_birthday"
                                       << "true";
        // Truth values as text must match exactly: a capital, a leading space, "yes" and the
        // number 1 are all refused.
        QTest::newRow("birthday capital") << R"({"has_birthday": "True"})" << true << ""
                                          << "";
        QTest::newRow("birthday yes") << R"({"has_birthday": "yes"})" << true << ""
                                      << "";
        QTest::newRow("birthday number") << R"({"has_birthday": 1})" << true << ""
                                         << "";
        QTest::newRow("online padded text") << R"({"is_online": " true"})" << true << ""
                                            << "";
        QTest::newRow("update text") << R"({"is_update": "true"})" << false << "is_update"
                                     << "true";
        // isElderly takes no text at all, unlike has_birthday and is_update.
        QTest::newRow("elderly strict") << R"({"isElderly": "true"})" << true << ""
                                        << "";
        QTest::newRow("date as number") << R"({"reservation_date": 20260101})" << true << ""
                                        << "";
        // A customer may be absent, but one that is given needs its phone number; a name alone is
        // refused.
        QTest::newRow("customer without phone") << R"({"customer": {"name": "A"}})" << true << ""
                                                << "";
        QTest::newRow("customer a list") << R"({"customer": []})" << true << ""
                                         << "";
        QTest::newRow("created_at not a date") << R"({"created_at": "18/05/2026"})" << true << ""
                                               << "";
    }
    void lenientFields() {
        QFETCH(QString, input);
        QFETCH(bool, fails);
        QFETCH(QString, key);
        QFETCH(QString, written);
        QCOMPARE(readFails<ReservationModel>(input), fails);
        // Input that cannot be read has no record to write, so the steps below would throw.
        if (fails)
            return;
        const auto reservation = recordFromJson<ReservationModel>(Json::parse(input.toStdString()));
        QCOMPARE(QString::fromStdString(recordToJson(reservation)[key.toStdString()].dump()), written);
    }

    void statusCodes_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("status");
        // Codes without a status of their own, negative ones included, fall back to pending. 15
        // and 16 both mean process, so the code cannot always be recovered from the status.
        const QList<std::pair<qint64, const char*>> rows{
            {0, "pending"},  {1, "pending"},   {-3, "pending"}, {5, "pending"},      {14, "pending"},
            {2, "accept"},   {3, "cancel"},    {4, "reject"},   {15, "process"},     {16, "process"},
            {17, "pending"}, {20, "complete"}, {24, "pending"}, {25, "saleBooking"}, {99, "pending"}};
        for (const auto& [code, status] : rows)
            QTest::addRow("%lld", code) << code << QString::fromLatin1(status);
    }
    void statusCodes() {
        QFETCH(qint64, code);
        QFETCH(QString, status);
        ReservationModel reservation;
        reservation.status = code;
        QCOMPARE(ReservationStatusEx::toString(reservation.getReservationStatus()), "ReservationStatus." + status);
    }

    void statusValues_data() {
        // The colours are given as alpha, red, green, blue, and fromRgba keeps the alpha. In
        // 0xB30F87C7 the alpha is B3, 179 of 255 or about 70 percent opaque, while those starting
        // with FF are solid.
        QTest::addColumn<ReservationStatus>("status");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("color");
        QTest::newRow("saleBooking") << ReservationStatus::saleBooking << qint64(25) << "Booking (Gọi điện)"
                                     << QColor::fromRgba(0xB30F87C7);
        QTest::newRow("pending") << ReservationStatus::pending << qint64(1) << "Pending"
                                 << QColor::fromRgba(0xB30F87C7);
        QTest::newRow("accept") << ReservationStatus::accept << qint64(2) << "Accepted" << QColor::fromRgba(0xB3F67F00);
        QTest::newRow("process") << ReservationStatus::process << qint64(15) << "Guests are using the service"
                                 << QColor::fromRgba(0xFFDB380B);
        QTest::newRow("complete") << ReservationStatus::complete << qint64(20) << "Completed"
                                  << QColor::fromRgba(0xFF2F9449);
        QTest::newRow("cancel") << ReservationStatus::cancel << qint64(3) << "Canceled" << QColor::fromRgba(0xFF757575);
        QTest::newRow("reject") << ReservationStatus::reject << qint64(4) << "Rejected" << QColor::fromRgba(0xFF424242);
    }
    void statusValues() {
        QFETCH(ReservationStatus, status);
        QFETCH(qint64, type);
        QFETCH(QString, title);
        QFETCH(QColor, color);
        QCOMPARE(ReservationStatusEx::type(status), type);
        QCOMPARE(ReservationStatusEx::title(status), title);
        QCOMPARE(ReservationStatusEx::color(status), color);
        // Goes the other way as well: the number that type() gives for a status must be read back
        // as that same status. For process this is 15, not 16.
        ReservationModel reservation;
        reservation.status = type;
        QCOMPARE(reservation.getReservationStatus(), status);
    }

    void statusTitlesFollowTheLanguage() {
        S::load(Locale{QStringLiteral("vi")});
        QCOMPARE(ReservationStatusEx::title(ReservationStatus::pending), QStringLiteral("Chờ tiếp nhận (Lễ tân)"));
        QCOMPARE(ReservationStatusEx::title(ReservationStatus::saleBooking), QStringLiteral("Booking (Gọi điện)"));
        // Returns to the language set in initTestCase, so slots that run later see English titles
        // again.
        S::load(Locale{QStringLiteral("en")});
    }

    void sameReservation_data() {
        QTest::addColumn<ReservationModel>("a");
        QTest::addColumn<ReservationModel>("b");
        QTest::addColumn<bool>("equal");
        // Names match despite order and spacing, and ids match as sets, so {1, 2} equals {2, 1,
        // 2}. getListTableName would give " B" with its space here, so comparing its raw sets
        // would not be enough.
        QTest::newRow("names in another order and spacing")
            << reservationWith(1, "A, B", {1, 2}) << reservationWith(1, "B,A", {2, 1, 2}) << true;
        // getListTableName tells these two apart, as an empty set and a set holding one empty
        // name, yet the reservations count as the same.
        QTest::newRow("absent and empty table")
            << reservationWith(1, std::nullopt, {}) << reservationWith(1, "", {}) << true;
        QTest::newRow("other status") << reservationWith(1, "A", {1}) << reservationWith(2, "A", {1}) << false;
        QTest::newRow("other table ids") << reservationWith(1, "A", {1}) << reservationWith(1, "A", {3}) << false;
        QTest::newRow("other names") << reservationWith(1, "A", {1}) << reservationWith(1, "C", {1}) << false;
    }
    void sameReservation() {
        QFETCH(ReservationModel, a);
        QFETCH(ReservationModel, b);
        QFETCH(bool, equal);
        QCOMPARE(a.equalsOtherReservation(b), equal);
        // Asked from both sides, because the answer must not depend on which reservation is the
        // argument.
        QCOMPARE(b.equalsOtherReservation(a), equal);
    }

    void tableNames() {
        QCOMPARE(reservationWith(1, std::nullopt, {}).getListTableName(), QSet<QString>());
        QCOMPARE(reservationWith(1, "", {}).getListTableName(), QSet<QString>{""});
        // The text is split at commas only: the second A is dropped as a duplicate, while the
        // space before B stays part of the name.
        QCOMPARE(reservationWith(1, "A, B,A", {}).getListTableName(), (QSet<QString>{"A", " B"}));
        QCOMPARE(reservationWith(1, {}, {4, 4, 5}).getTableIds(), (QSet<qint64>{4, 5}));
    }

    void startTimes_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("moment");
        QTest::newRow("default") << "2026-01-01"
                                 << "08:00"
                                 << "2026-01-01 08:00:00.000";
        // Hours and minutes need no leading zero: 8:5 is five past eight, not ten to nine.
        QTest::newRow("short parts") << "2026-01-01"
                                     << "8:5"
                                     << "2026-01-01 08:05:00.000";
        QTest::newRow("seconds ignored") << "2026-02-28"
                                         << "23:59:30"
                                         << "2026-02-28 23:59:00.000";
    }
    void startTimes() {
        QFETCH(QString, date);
        QFETCH(QString, start);
        QFETCH(QString, moment);
        ReservationModel reservation;
        reservation.reservationDate = date;
        reservation.startTime = start;
        QCOMPARE(reservation.startDateTime().toText(), moment);
        // Date and time are taken as local wall-clock time; marking them as UTC would shift the
        // moment wherever the zone has an offset.
        QVERIFY(!reservation.startDateTime().isUtc());
        // Characters 11 to 15 of the expected moment are its hours and minutes: "2026-01-01
        // 08:05:00.000" gives "08:05".
        QCOMPARE(reservation.startTimeOfDay(), QTime::fromString(moment.mid(11, 5), QStringLiteral("HH:mm")));
    }

    void badDatesAndTimesFail() {
        ReservationModel reservation;
        reservation.reservationDate = QStringLiteral("01/01/2026");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, reservation.getDate());
        // The date has to be valid again, or the next two calls could fail because of it and not
        // the time. "8" has no minutes part and gives out_of_range, while "a:00" has one but no
        // number for the hour.
        reservation.reservationDate = QStringLiteral("2026-01-01");
        reservation.startTime = QStringLiteral("8");
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, reservation.startDateTime());
        reservation.startTime = QStringLiteral("a:00");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, reservation.startDateTime());
    }

    void workShift_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("start");
        QTest::addColumn<WorkShiftEnum>("shift");
        QTest::addColumn<bool>("inShift");
        // The shifts meet at 15:00: 14:59 is still morning and 15:00 is already evening. Each side
        // is tested against both shifts, so moving the limit by a minute breaks a row.
        QTest::newRow("14:59 morning") << "2025-06-10"
                                       << "14:59" << WorkShiftEnum::morning << true;
        QTest::newRow("14:59 not evening") << "2025-06-10"
                                           << "14:59" << WorkShiftEnum::evening << false;
        QTest::newRow("15:00 evening") << "2025-06-10"
                                       << "15:00" << WorkShiftEnum::evening << true;
        QTest::newRow("15:00 not morning") << "2025-06-10"
                                           << "15:00" << WorkShiftEnum::morning << false;
        QTest::newRow("23:59 evening") << "2025-06-10"
                                       << "23:59" << WorkShiftEnum::evening << true;
        // Midnight belongs to the morning of the same date, not to the evening before.
        QTest::newRow("00:00 morning") << "2025-06-10"
                                       << "00:00" << WorkShiftEnum::morning << true;
        QTest::newRow("all day") << "2025-06-10"
                                 << "15:00" << WorkShiftEnum::allDay << true;
        // allDay lifts the limit on the hour but not on the date.
        QTest::newRow("day before") << "2025-06-09"
                                    << "10:00" << WorkShiftEnum::allDay << false;
        QTest::newRow("day after") << "2025-06-11"
                                   << "10:00" << WorkShiftEnum::morning << false;
    }

    void workShift() {
        QFETCH(QString, date);
        QFETCH(QString, start);
        QFETCH(WorkShiftEnum, shift);
        QFETCH(bool, inShift);
        // Only the day of this moment matters in the rows: 16:20 lies in the evening, yet a 14:59
        // reservation still counts for the morning shift.
        const DateTime selected = DateTime::local(2025, 6, 10, 16, 20);
        ReservationModel reservation;
        reservation.reservationDate = date;
        reservation.startTime = start;
        QCOMPARE(checkReservationInWorkShift(selected, reservation, selected, shift), inShift);
    }

    void lenientReadersDirectly() {
        // The readers turn null into 0, false and an empty list. A default such as 1 for status
        // therefore comes from the field, not from the reader.
        QCOMPARE(numberFromDataString(Json()), 0);
        QCOMPARE(boolFromDataString(Json()), false);
        QCOMPARE(listIntFromDataString(Json()), QList<qint64>());
        QCOMPARE(listIntFromDataString(Json::parse("[1, 2]")), (QList<qint64>{1, 2}));
        // Json("...") makes a JSON string holding these digits, whereas Json::parse would read
        // them as a number. The value, one past the qint64 limit, must raise RecordError.
        QVERIFY_THROWS_EXCEPTION(RecordError, numberFromDataString(Json("9223372036854775808")));
    }
};

ZANTHOR_TEST(ReservationRecordsTest)
#include "tst_reservation_records.moc"
