#pragma once

#include "base/records/record.h"

// A customer creation whose outcome the back end has not confirmed: the order it was made from, what was sent,
// and when it was first sent. Kept until evidence settles it.
struct PendingCustomerCreation {
    qint64 orderId = -1;
    QString phone;
    QString firstName;
    QString lastName;
    QString birthday;
    QString gender;
    DateTime sentAt;

    static constexpr const char* kName = "PendingCustomerCreation";
    static constexpr auto fields() {
        using T = PendingCustomerCreation;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(),
                          field("phone", &T::phone).required(),
                          field("firstName", "first_name", &T::firstName),
                          field("lastName", "last_name", &T::lastName),
                          field("birthday", &T::birthday),
                          field("gender", &T::gender),
                          field("sentAt", "sent_at", &T::sentAt).required()};
    }
    bool operator==(const PendingCustomerCreation&) const = default;
};
