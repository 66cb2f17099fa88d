#pragma once

#include "models/ip_order_model.h"

#include <QString>

#include <optional>

// Why an operation did not go through, as the waiter is told: the printer that did not answer (shown by the
// printer dialog), or a text.
struct OperationFailure {
    std::optional<IpOrderModel> unreachablePrinter;
    // Empty when a printer did not answer.
    QString text;
    // A rule of the order turned the operation down before anything went (the guest has paid it): the text is a
    // notice, nothing failed.
    bool declined = false;

    bool operator==(const OperationFailure&) const = default;
};
