#pragma once

#include "base/records/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// What the ticket form has to show next.
enum class TicketCreateEvent { normal, processing, success, error };

// One attached picture. Entries are told apart by their id, so the same file picked twice is attached
// twice and each entry is removed on its own.
struct TicketAttachment {
    quint64 id = 0;
    QString path;

    bool operator==(const TicketAttachment&) const = default;
};

struct TicketCreateState {
    TicketCreateEvent events = TicketCreateEvent::normal;
    QString errorMessage;
    QString title;
    QString content;
    QList<TicketAttachment> attachFile;
    std::optional<DateTime> dateOfWish;

    bool operator==(const TicketCreateState&) const = default;
};
