/*
 * Maps a NotificationModel to a record of numbered fields and back. encode() and decode() add and
 * check the record type byte around write() and read(). read() first collects the fields by
 * number, so their order in the record does not matter, and then fills the model from them.
 */
#include "core/storages/notification_model_adapter.h"

#include <QHash>

namespace {

// These numbers are stored in the file, so changing the order would make existing records read
// into the wrong fields. kFieldCount is both the count written and the bound for known numbers.
enum Field : quint8 { kTitle, kBody, kDatetime, kRead, kOrderId, kRequestPayment, kFieldCount };

// A missing or null field gives the fallback, while a value of another type throws instead of
// being converted.
template <class T>
T take(const QHash<quint8, BoxValue>& values, quint8 field, T fallback) {
    const auto found = values.constFind(field);
    if (found == values.constEnd() || std::holds_alternative<std::monostate>(*found))
        return fallback;
    if (const T* value = std::get_if<T>(&*found))
        return *value;
    throw BoxError("notification field " + std::to_string(field) + " has another type");
}

} // namespace

void NotificationModelAdapter::write(BoxWriter& writer, const NotificationModel& notice) const {
    writer.writeByte(kFieldCount);
    writer.writeByte(kTitle);
    writer.writeString(notice.title);
    writer.writeByte(kBody);
    writer.writeString(notice.body);
    writer.writeByte(kDatetime);
    if (notice.datetime)
        writer.writeDateTime(*notice.datetime);
    else
        writer.writeNull();
    writer.writeByte(kRead);
    writer.writeBool(notice.read);
    writer.writeByte(kOrderId);
    writer.writeInt(notice.orderId);
    writer.writeByte(kRequestPayment);
    writer.writeBool(notice.requestPayment);
}

NotificationModel NotificationModelAdapter::read(BoxReader& reader) const {
    QHash<quint8, BoxValue> values;
    const quint8 count = reader.readByte();
    for (quint8 i = 0; i < count; ++i) {
        const quint8 field = reader.readByte();
        // Read even for an unknown field number, since only decoding the value moves the reader to
        // the next field; the value is then dropped.
        BoxValue value = reader.readValue();
        if (field < kFieldCount)
            values.insert(field, std::move(value));
    }
    NotificationModel notice;
    notice.title = take<QString>(values, kTitle, {});
    notice.body = take<QString>(values, kBody, {});
    // For a missing field value() returns a default BoxValue, which holds std::monostate, so
    // missing and null both leave the date-time unset.
    const auto datetime = values.value(kDatetime);
    if (const auto* moment = std::get_if<DateTime>(&datetime))
        notice.datetime = *moment;
    else if (!std::holds_alternative<std::monostate>(datetime))
        throw BoxError("notification field 2 has another type");
    notice.read = take<bool>(values, kRead, false);
    notice.orderId = take<qint64>(values, kOrderId, -1);
    notice.requestPayment = take<bool>(values, kRequestPayment, false);
    return notice;
}

QByteArray NotificationModelAdapter::encode(const NotificationModel& notice) const {
    BoxWriter writer;
    writer.writeByte(kBoxFirstRecord + kTypeId);
    write(writer, notice);
    return writer.bytes();
}

NotificationModel NotificationModelAdapter::decode(QByteArrayView value) const {
    BoxReader reader(value);
    if (reader.readByte() != kBoxFirstRecord + kTypeId)
        throw BoxError("not a notification record");
    NotificationModel notice = read(reader);
    // Leftover bytes mean the field count and the content disagree, so the whole record is
    // refused.
    if (reader.remaining() != 0)
        throw BoxError("bytes after a notification record");
    return notice;
}
