#pragma once

#include "base/config/enums.h"
#include "base/records/field_table_reading.h"
#include "base/records/record.h"

#include <QColor>
#include <QSet>
#include <QTime>

// Lenient readers of the reservation service's values, which arrive as JSON values or as texts.
// A text of the wrong form fails with a format failure, a value of another type with a type failure.
// Null gives 0; a text is a whole number (decimal, or "0x" and hexadecimal digits, after an optional sign).
qint64 numberFromDataString(const Json& value);
// Null gives false; a text must be exactly "true" or "false".
bool boolFromDataString(const Json& value);
// Null gives an empty list; a text is a comma-separated list of whole numbers, "[" and "]" ignored.
QList<qint64> listIntFromDataString(const Json& value);

enum class ReservationStatus { saleBooking, pending, accept, process, complete, cancel, reject };

struct ReservationStatusEx {
    static QString title(ReservationStatus status);
    static QColor color(ReservationStatus status);
    // The status code written when a reservation is set to the status.
    static qint64 type(ReservationStatus status);
    // "ReservationStatus.<name>".
    static QString toString(ReservationStatus status);
};

// Who booked a reservation.
struct ReservationCustomerModel {
    JsonValue id;
    std::optional<QString> name;
    QString phoneNumber;

    static constexpr const char* kName = "ReservationCustomerModel";
    static constexpr auto fields() {
        using T = ReservationCustomerModel;
        return std::tuple{field("id", &T::id), field("name", &T::name),
                          field("phoneNumber", "phone_number", &T::phoneNumber).required()};
    }
    bool operator==(const ReservationCustomerModel&) const = default;
};
ZANTHOR_RECORD_HASH(ReservationCustomerModel)

// A booking of tables for a day and a time span. The reader gives amountAdult, amountChildren and isUpdate
// 0, 0 and false when their keys are missing; rawData, the object the record was read from, is neither read
// nor written by the JSON reader and writer.
struct ReservationModel {
    JsonValue id;
    std::optional<ReservationCustomerModel> customer;
    qint64 status = 1;
    QString statusName;
    QString reservationDate = QStringLiteral("2026-01-01");
    QString startTime = QStringLiteral("08:00");
    QString endTime = QStringLiteral("10:00");
    std::optional<QString> table;
    qint64 guest = 1;
    std::optional<qint64> amountAdult;
    std::optional<qint64> amountChildren;
    bool hasBirthday = false;
    QString rejectReason;
    bool isOnline = false;
    QList<qint64> tableId;
    QString infoOrder;
    bool fromSale = false;
    QString note;
    std::optional<bool> isUpdate;
    std::optional<QString> saleName;
    std::optional<QString> saleCode;
    std::optional<DateTime> createdAt;
    std::optional<JsonMap> rawData;
    JsonValue customerSource;
    bool isElderly = false;

    ReservationStatus getReservationStatus() const;
    QSet<qint64> getTableIds() const;
    // The distinct, untrimmed parts of table split at ","; empty when table is absent.
    QSet<QString> getListTableName() const;
    // Same status code, same table ids and the same table names (trimmed, empty ones dropped).
    bool equalsOtherReservation(const ReservationModel& other) const;
    // reservationDate at local midnight. Throws std::invalid_argument when it is no "yyyy-MM-dd" date.
    DateTime getDate() const;
    // getDate() at the hour and minute of startTime. Throws std::invalid_argument when the hour or minute is
    // no whole number, std::out_of_range when startTime has no ":".
    DateTime startDateTime() const;
    QTime startTimeOfDay() const;

    static constexpr const char* kName = "ReservationModel";
    static constexpr auto fields() {
        using T = ReservationModel;
        return std::tuple{field("id", &T::id),
                          field("customer", &T::customer),
                          field("status", &T::status).lenient(numberFromDataString),
                          field("statusName", "status_name", &T::statusName),
                          field("reservationDate", "reservation_date", &T::reservationDate),
                          field("startTime", "start_time", &T::startTime),
                          field("endTime", "end_time", &T::endTime),
                          field("table", &T::table),
                          field("guest", &T::guest).lenient(numberFromDataString),
                          field("amountAdult", "amount_adult", &T::amountAdult).lenient(optionalNumber),
                          field("amountChildren", "amount_children", &T::amountChildren).lenient(optionalNumber),
                          field("hasBirthday", "has_birthday", &T::hasBirthday).lenient(boolFromDataString),
                          field("rejectReason", "reject_reason", &T::rejectReason),
                          field("isOnline", "is_online", &T::isOnline).lenient(boolFromDataString),
                          field("tableId", "table_id", &T::tableId).lenient(listIntFromDataString),
                          field("infoOrder", "info_order", &T::infoOrder),
                          field("fromSale", "from_sale", &T::fromSale).lenient(boolFromDataString),
                          field("note", &T::note),
                          field("isUpdate", "is_update", &T::isUpdate).lenient(optionalBool),
                          field("saleName", "sale_name", &T::saleName),
                          field("saleCode", "sale_code", &T::saleCode),
                          field("createdAt", "created_at", &T::createdAt),
                          readOnly("rawData", "rawData", &T::rawData),
                          field("customerSource", "nguon_khach", &T::customerSource),
                          field("isElderly", &T::isElderly)};
    }
    bool operator==(const ReservationModel&) const = default;

private:
    static std::optional<qint64> optionalNumber(const Json& value) { return numberFromDataString(value); }
    static std::optional<bool> optionalBool(const Json& value) { return boolFromDataString(value); }
};
ZANTHOR_RECORD_HASH(ReservationModel)

// The reservation reader: the field table, without rawData, and the reader's own defaults.
template <>
ReservationModel recordFromJson<ReservationModel>(const Json& json);
// A reservation is read the same from a value that is not needed afterwards.
template <>
inline ReservationModel recordFromJson<ReservationModel>(Json&& json) {
    return recordFromJson<ReservationModel>(std::as_const(json));
}
// Read from a text by that reader too.
template <>
inline constexpr bool kReadByFieldTable<ReservationModel> = false;

// Whether the reservation's day lies between the two days and its start inside the shift, both ends of
// the shift included. Throws as ReservationModel::startDateTime() when its date or time is malformed.
bool checkReservationInWorkShift(const DateTime& lastDay, const ReservationModel& reservation, const DateTime& firstDay,
                                 WorkShiftEnum shift);
