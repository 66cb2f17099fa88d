/*
 * Describes the buyer on an e-invoice in two similar records: OrderInvoice is the data kept for an
 * order, MInvoiceInfo the result of a company lookup. They share most member names but not their
 * keys or their idea of empty, so one cannot stand in for the other without copying member by
 * member. OrderInvoice also has maDvqhns and cccdan, which a lookup result does not carry.
 */
#pragma once

#include "base/records/record.h"

// The buyer's data for an order's e-invoice.
struct OrderInvoice {
    // The form requires and validates e-mail and phone.
    bool isValidate = true;
    QString name;
    QString taxCode;
    QString companyName;
    QString address;
    QString email;
    QString bank;
    QString accountNumber;
    QString phone;
    QString maDvqhns;
    QString cccdan;

    static constexpr const char* kName = "OrderInvoice";
    static constexpr auto fields() {
        return std::tuple{field("isValidate", "is_validate", &OrderInvoice::isValidate),
                          field("name", &OrderInvoice::name),
                          field("taxCode", "tax_code", &OrderInvoice::taxCode),
                          field("companyName", "company_name", &OrderInvoice::companyName),
                          field("address", &OrderInvoice::address),
                          field("email", &OrderInvoice::email),
                          field("bank", &OrderInvoice::bank),
                          field("accountNumber", "account_number", &OrderInvoice::accountNumber),
                          field("phone", &OrderInvoice::phone),
                          field("maDvqhns", "ma_dvqhns", &OrderInvoice::maDvqhns),
                          field("cccdan", &OrderInvoice::cccdan)};
    }
    bool operator==(const OrderInvoice&) const = default;

    // Looks at four members only. An invoice holding just a taxCode, a name or bank data still
    // counts as empty, while a phone alone makes it non-empty.
    bool isEmpty() const { return companyName.isEmpty() && address.isEmpty() && email.isEmpty() && phone.isEmpty(); }
};
ZANTHOR_RECORD_HASH(OrderInvoice)

// A company found by its tax code.
struct MInvoiceInfo {
    bool isValidate = true;
    QString name;
    QString taxCode;
    QString companyName;
    QString address;
    QString email;
    QString bank;
    QString accountNumber;
    QString phone;

    static constexpr const char* kName = "MInvoiceInfo";
    static constexpr auto fields() {
        // The tax code, company name and address use the keys ma_so_thue, ten_cty and dia_chi
        // here, where OrderInvoice uses tax_code, company_name and address. JSON written for one
        // record therefore does not fill these members of the other.
        return std::tuple{field("isValidate", "is_validate", &MInvoiceInfo::isValidate),
                          field("name", &MInvoiceInfo::name),
                          field("taxCode", "ma_so_thue", &MInvoiceInfo::taxCode),
                          field("companyName", "ten_cty", &MInvoiceInfo::companyName),
                          field("address", "dia_chi", &MInvoiceInfo::address),
                          field("email", &MInvoiceInfo::email),
                          field("bank", &MInvoiceInfo::bank),
                          field("accountNumber", "account_number", &MInvoiceInfo::accountNumber),
                          field("phone", &MInvoiceInfo::phone)};
    }
    bool operator==(const MInvoiceInfo&) const = default;

    // The tax code alone decides: a result with a company name but no tax code counts as empty.
    bool isEmpty() const { return taxCode.isEmpty(); }
};
ZANTHOR_RECORD_HASH(MInvoiceInfo)
