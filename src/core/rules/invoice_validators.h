#pragma once

#include "models/order_invoice_model.h"

#include <QString>

#include <optional>

// Checks of the e-invoice form: none when the text is acceptable, else the message shown under the field.
namespace invoice_validators {

// Empty, or exactly 7 digits.
std::optional<QString> maDvqhns(const QString& text);
// Empty, or 9 or 12 digits.
std::optional<QString> cccd(const QString& text);
// Required while a budget-relations unit code is not given.
std::optional<QString> taxCode(const QString& text, bool required);
// Company name and address.
std::optional<QString> required(const QString& text);
// Required and of the address form while the buyer's data is validated; anything otherwise.
std::optional<QString> email(const QString& text, bool isValidate);
// Required while the buyer's data is validated.
std::optional<QString> phone(const QString& text, bool isValidate);
// A budget-using unit (with a unit code) may leave the tax code empty.
bool taxCodeRequired(const QString& maDvqhns);

} // namespace invoice_validators

// The fields of the e-invoice form as typed.
struct InvoiceFormFields {
    QString name;
    QString taxCode;
    QString maDvqhns;
    QString cccd;
    QString companyName;
    QString address;
    QString email;
    QString bank;
    QString bankNumber;
    QString phone;
};

// Whether every field passes its check.
bool invoiceFormValid(const InvoiceFormFields& fields, bool isValidate);
// The invoice of the form: every field trimmed.
OrderInvoice invoiceFromForm(const InvoiceFormFields& fields, bool isValidate);
