#pragma once

#include <QtGlobal>

// What a network printer prints. Records carry it as the back end's number (a printer's and a dish's type).
enum class PrinterType : qint64 { bill = 1, kitchen = 2, bar = 4 };

// The back end's number of the printer type.
constexpr qint64 printerTypeCode(PrinterType type) {
    return qint64(type);
}

// The ticket the back end prints for a request: the status it is sent with.
enum class TicketKind : int { kitchen = 2, cancellation = 3 };

// The back end's number of the ticket kind.
constexpr int ticketKindCode(TicketKind kind) {
    return int(kind);
}
