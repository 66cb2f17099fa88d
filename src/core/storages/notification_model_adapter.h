#pragma once

#include "core/storages/notification_box_codec.h"
#include "models/notification_model.h"

// Writes and reads a NotificationModel in the box: the field count, then per field its number and typed value.
class NotificationModelAdapter {
public:
    static constexpr quint8 kTypeId = 0;

    quint8 typeId() const { return kTypeId; }

    void write(BoxWriter& writer, const NotificationModel& notice) const;
    // Missing fields take their defaults; a field of another type, or bytes that end early, throw BoxError.
    NotificationModel read(BoxReader& reader) const;

    // A whole typed value: the record type byte, then the record.
    QByteArray encode(const NotificationModel& notice) const;
    NotificationModel decode(QByteArrayView value) const;

    bool operator==(const NotificationModelAdapter&) const { return true; }
};

inline size_t qHash(const NotificationModelAdapter& adapter, size_t = 0) {
    return adapter.typeId();
}
