#pragma once

#include "base/records/record.h"
#include "models/product_model.h"

// A kitchen send whose outcome the back end has not yet confirmed: what was sent (the lines with their notes,
// the description), the number of the order's last send before it, read before the first attempt, and when
// it was first sent. Kept until evidence settles it; once it arrived, kept while its clean-up or its ticket is
// due: its number, whether the sent units left the selection and whether its ticket was handled.
struct PendingKitchenSend {
    qint64 orderId = -1;
    QString description;
    QList<ProductModel> products;
    qint64 lastSendBefore = 0;
    DateTime sentAt;
    std::optional<qint64> timesOrder;
    bool selectionSettled = false;
    bool ticketHandled = false;

    static constexpr const char* kName = "PendingKitchenSend";
    static constexpr auto fields() {
        using T = PendingKitchenSend;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(),
                          field("description", &T::description),
                          field("products", &T::products).required(),
                          field("lastSendBefore", "last_send_before", &T::lastSendBefore).required(),
                          field("sentAt", "sent_at", &T::sentAt).required(),
                          field("timesOrder", "times_order", &T::timesOrder),
                          field("selectionSettled", "selection_settled", &T::selectionSettled),
                          field("ticketHandled", "ticket_handled", &T::ticketHandled)};
    }
    bool operator==(const PendingKitchenSend&) const = default;
};
ZANTHOR_RECORD_HASH(PendingKitchenSend)
