/*
 * Reads reservations from JSON whose values may be typed or written as texts, and answers
 * questions about their status, tables and times. recordFromJson runs each entry of the field
 * table through readReservationField; the table names the FromDataString readers for values that
 * may be texts. Date and time stay texts in the record and are parsed anew on each call. A
 * malformed one therefore passes the reading and throws later, from getDate() or startDateTime()
 * and from what calls them.
 */
#include "models/reservation_model.h"

#include "base/l10n/l10n.h"
#include "base/text/app_util.h"
#include "base/text/date_time_utils.h"
#include "models/json_number.h"

namespace {

[[noreturn]] void throwFormatError(const QString& text) {
    throw RecordError("FormatException: Invalid value " + text.toStdString());
}

qint64 wholeNumberFromText(const QString& text) {
    if (const auto value = parseWholeNumber(text, true))
        return *value;
    throwFormatError(text);
}

// The type test has to be made at compile time: a pointer to a member of another type cannot be
// compared with &ReservationModel::rawData, so the inner test would not compile for the other
// fields.
template <class R, class F>
void readReservationField(R& record, const F& field, const Json::object_t& object, record_detail::KeySearch& search) {
    if constexpr (std::is_same_v<typename F::Member, std::optional<JsonMap>>)
        if (field.member == &ReservationModel::rawData)
            return;
    record_detail::readField(record, field, object, search);
}

// Dividing by 60.0 keeps the fraction that an integer division would drop: 14:59 gives about
// 14.983.
double fractionalHours(int hour, int minute) {
    return hour + minute / 60.0;
}

} // namespace

qint64 numberFromDataString(const Json& value) {
    if (value.is_null())
        return 0;
    if (value.is_string())
        return wholeNumberFromText(toQString(value.get_ref<const std::string&>()));
    return ValueCodec<qint64>::read(value, nullptr);
}

bool boolFromDataString(const Json& value) {
    if (value.is_null())
        return false;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "true")
            return true;
        if (text == "false")
            return false;
        // Other spellings, such as "True" or "1", fail the reading instead of counting as false.
        throwFormatError(toQString(text));
    }
    return ValueCodec<bool>::read(value, nullptr);
}

QList<qint64> listIntFromDataString(const Json& value) {
    if (value.is_null())
        return {};
    // A real JSON array goes to the ordinary list reader; only texts are taken apart below.
    if (!value.is_string())
        return ValueCodec<QList<qint64>>::read(value, nullptr);
    QString text = toQString(value.get_ref<const std::string&>());
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // Splitting an empty text still gives one empty part, so "[]" has to be answered here and not
    // reach the number reader.
    if (text.trimmed().isEmpty())
        return {};
    QList<qint64> list;
    // One part that is no whole number fails the whole list; no shortened list is returned.
    for (const QString& part : text.split(QLatin1Char(',')))
        list.append(wholeNumberFromText(part));
    return list;
}

template <>
ReservationModel recordFromJson<ReservationModel>(const Json& json) {
    if (!json.is_object())
        throwTypeError(json, "Map<String, dynamic>");
    const auto& object = json.get_ref<const Json::object_t&>();
    ReservationModel record;
    record_detail::KeySearch search;
    std::apply([&](const auto&... fields) { (readReservationField(record, fields, object, search), ...); },
               ReservationModel::fields());
    // These three stay empty in a record built in code, which therefore compares unequal to one
    // read from an object without the keys.
    record.amountAdult = record.amountAdult.value_or(0);
    record.amountChildren = record.amountChildren.value_or(0);
    record.isUpdate = record.isUpdate.value_or(false);
    return record;
}

QString ReservationStatusEx::title(ReservationStatus status) {
    const S& s = S::current();
    switch (status) {
    case ReservationStatus::saleBooking:
        return QStringLiteral("Booking (Gọi điện)");
    case ReservationStatus::pending:
        return s.pending_reser();
    case ReservationStatus::accept:
        return s.accepted_reser();
    case ReservationStatus::process:
        return s.processing_reser();
    case ReservationStatus::complete:
        return s.completed_reser();
    case ReservationStatus::cancel:
        return s.canceled_reser();
    case ReservationStatus::reject:
        return s.rejected_reser();
    }
    // Reached only by a value outside the enum, since the switch names every status.
    return {};
}

QColor ReservationStatusEx::color(ReservationStatus status) {
    switch (status) {
    case ReservationStatus::saleBooking:
    case ReservationStatus::pending:
        // The first byte is the alpha, which fromRgba keeps: 0xB3 is 179 of 255, about 70 per cent
        // opaque.
        return QColor::fromRgba(0xB30F87C7);
    case ReservationStatus::accept:
        return QColor::fromRgba(0xB3F67F00);
    case ReservationStatus::process:
        return QColor::fromRgba(0xFFDB380B);
    case ReservationStatus::complete:
        return QColor::fromRgba(0xFF2F9449);
    case ReservationStatus::cancel:
        return QColor::fromRgba(0xFF757575);
    case ReservationStatus::reject:
        return QColor::fromRgba(0xFF424242);
    }
    return {};
}

// Gives codes that getReservationStatus() maps back to the same status. The other way loses
// detail: code 16 reads as process and is written as 15, and an unlisted code reads as pending and
// is written as 1.
qint64 ReservationStatusEx::type(ReservationStatus status) {
    switch (status) {
    case ReservationStatus::saleBooking:
        return 25;
    case ReservationStatus::pending:
        return 1;
    case ReservationStatus::accept:
        return 2;
    case ReservationStatus::process:
        return 15;
    case ReservationStatus::complete:
        return 20;
    case ReservationStatus::cancel:
        return 3;
    case ReservationStatus::reject:
        return 4;
    }
    return 1;
}

QString ReservationStatusEx::toString(ReservationStatus status) {
    static const char* const names[] = {"saleBooking", "pending", "accept", "process", "complete", "cancel", "reject"};
    // The enum value is the index, so the names must stand in the order of the enum: process is 3
    // and picks the fourth name.
    return QStringLiteral("ReservationStatus.") + QLatin1String(names[int(status)]);
}

ReservationStatus ReservationModel::getReservationStatus() const {
    switch (status) {
    case 2:
        return ReservationStatus::accept;
    case 3:
        return ReservationStatus::cancel;
    case 4:
        return ReservationStatus::reject;
    case 15:
    case 16:
        return ReservationStatus::process;
    case 20:
        return ReservationStatus::complete;
    case 25:
        return ReservationStatus::saleBooking;
    default:
        return ReservationStatus::pending;
    }
}

// Order and repeats are lost: [3, 1, 3] gives the set of 1 and 3.
QSet<qint64> ReservationModel::getTableIds() const {
    return QSet<qint64>(tableId.begin(), tableId.end());
}

// "A1, A2" gives "A1" and " A2" with its blank; a table text that is present but empty gives a set
// holding one empty name.
QSet<QString> ReservationModel::getListTableName() const {
    if (!table)
        return {};
    const QStringList parts = table->split(QLatin1Char(','));
    return QSet<QString>(parts.begin(), parts.end());
}

bool ReservationModel::equalsOtherReservation(const ReservationModel& other) const {
    // Raw codes are compared, so 15 and 16 differ here although both read as process.
    if (status != other.status)
        return false;
    if (getTableIds() != other.getTableIds())
        return false;
    // A QSet has no fixed order, so the two lists may be ordered differently even for equal sets.
    return AppUtils::checkListEqualsIgnoreOrder(getListTableName().values(), other.getListTableName().values());
}

DateTime ReservationModel::getDate() const {
    return DateTimeUtils::instance().serverDateFormat.parse(reservationDate);
}

DateTime ReservationModel::startDateTime() const {
    return DateTimeUtils::parseToDateTimeFromHour(getDate(), startTime);
}

QTime ReservationModel::startTimeOfDay() const {
    const DateTime start = startDateTime();
    return QTime(start.hour(), start.minute());
}

bool checkReservationInWorkShift(const DateTime& lastDay, const ReservationModel& reservation, const DateTime& firstDay,
                                 WorkShiftEnum shift) {
    // The day is tested first, so a reservation outside the range gives false even when its
    // startTime is malformed.
    if (!AppDateTimeExtension::inRangeDate(reservation.getDate(), lastDay, firstDay))
        return false;
    const DateTime reservationStart = reservation.startDateTime();
    const double start = fractionalHours(reservationStart.hour(), reservationStart.minute());
    double lower = 0;
    // The bounds come from the same function as the start, so a start at exactly 14:59 or 23:59
    // equals its bound and counts as inside. Starts carry whole minutes only, so no start falls
    // between the morning's end at 14:59 and the evening's beginning at 15:00.
    double upper = fractionalHours(23, 59);
    switch (shift) {
    case WorkShiftEnum::allDay:
        break;
    case WorkShiftEnum::morning:
        upper = fractionalHours(14, 59);
        break;
    case WorkShiftEnum::evening:
        lower = fractionalHours(15, 0);
        break;
    }
    return lower <= start && start <= upper;
}
