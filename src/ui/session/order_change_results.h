#pragma once

#include "base/config/enums.h"

#include <QString>

#include <optional>

// What the order dialogs learn from an order change; each error is absent on success.

struct CreateNewOrderResult {
    std::optional<QString> errorCreate;
    std::optional<QString> errorFindCustomer;
    FindCustomerStatus findCustomerStatus = FindCustomerStatus::success;
    std::optional<qint64> orderId;
    // Whether the order was created is not known yet: it stays pending until checked again or answered.
    bool outcomeUnknown = false;

    bool operator==(const CreateNewOrderResult&) const = default;
};

struct AddCustomerToOrderResult {
    std::optional<QString> error;
    FindCustomerStatus status = FindCustomerStatus::success;

    bool operator==(const AddCustomerToOrderResult&) const = default;
};

struct UpdateOrderResult {
    std::optional<QString> error;
    std::optional<qint64> orderId;
    // Whether the change arrived is not known yet: it stays pending until checked again or answered.
    bool outcomeUnknown = false;
    // What is pending is an earlier change of the order, not the one pressed: nothing of this press was sent.
    bool earlier = false;
    // The error is a rule of the order turning the change down on the device (the guest has paid it): nothing was
    // sent and nothing failed.
    bool declined = false;

    bool operator==(const UpdateOrderResult&) const = default;
};
