/*
 * Pairs a status number with the invoice details found for a tax code; both are listed in fields()
 * under their member names, and equality compares both.
 */
#pragma once

#include "base/records/record.h"
#include "models/order_invoice_model.h"

// The reply of the tax-code lookup.
struct InfoByTaxCodeResponse {
    qint64 status = -1;
    MInvoiceInfo data;

    static constexpr const char* kName = "InfoByTaxCodeResponse";
    static constexpr auto fields() {
        return std::tuple{field("status", &InfoByTaxCodeResponse::status), field("data", &InfoByTaxCodeResponse::data)};
    }
    bool operator==(const InfoByTaxCodeResponse&) const = default;
};
ZANTHOR_RECORD_HASH(InfoByTaxCodeResponse)
