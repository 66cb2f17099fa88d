/*
 * Pairs a status number with one order's invoice record. Both have defaults, status -1 and an
 * empty-built OrderInvoice, so the type can be built without a reply.
 */
#pragma once

#include "base/records/record.h"
#include "models/order_invoice_model.h"

// The reply that carries an order's e-invoice data.
struct OrderInvoiceInfoResponse {
    qint64 status = -1;
    OrderInvoice data;

    static constexpr const char* kName = "OrderInvoiceInfoResponse";
    static constexpr auto fields() {
        return std::tuple{field("status", &OrderInvoiceInfoResponse::status),
                          field("data", &OrderInvoiceInfoResponse::data)};
    }
    bool operator==(const OrderInvoiceInfoResponse&) const = default;
};
ZANTHOR_RECORD_HASH(OrderInvoiceInfoResponse)
