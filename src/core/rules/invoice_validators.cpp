/*
 * Checks the typed fields of an e-invoice form, joins the checks into one verdict and copies the
 * fields into an OrderInvoice. The unit code decides whether a tax code is needed, and isValidate
 * switches the e-mail and phone checks on. invoiceFromForm checks nothing itself, so a caller that
 * needs a valid invoice asks invoiceFormValid first.
 */
#include "core/rules/invoice_validators.h"

#include "base/text/field_validation.h"

#include <algorithm>

namespace {

bool digitsOfLength(const QString& text, std::initializer_list<qsizetype> lengths) {
    // Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
    // Empty text passes this test and fails on its length, so the callers accept empty text
    // beforehand.
    const bool allDigits =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    return allDigits && std::find(lengths.begin(), lengths.end(), text.size()) != lengths.end();
}

} // namespace

namespace invoice_validators {

std::optional<QString> maDvqhns(const QString& text) {
    if (text.isEmpty() || digitsOfLength(text, {7}))
        return std::nullopt;
    return QStringLiteral("Mã không hợp lệ. Mã phải có 7 chữ số");
}

std::optional<QString> cccd(const QString& text) {
    if (text.isEmpty() || digitsOfLength(text, {9, 12}))
        return std::nullopt;
    return QStringLiteral("Không hợp lệ. Mã phải là 9 hoặc 12 số");
}

// The flag cannot be called required here: that name would hide the function the body calls.
std::optional<QString> taxCode(const QString& text, bool isRequired) {
    return isRequired ? required(text) : std::nullopt;
}

std::optional<QString> required(const QString& text) {
    return FieldValidationUtils::checkRequired(text);
}

std::optional<QString> email(const QString& text, bool isValidate) {
    return isValidate ? FieldValidationUtils::validateEmail(text) : std::nullopt;
}

std::optional<QString> phone(const QString& text, bool isValidate) {
    return isValidate ? required(text) : std::nullopt;
}

bool taxCodeRequired(const QString& maDvqhns) {
    // A code of spaces alone counts as not given.
    return maDvqhns.trimmed().isEmpty();
}

} // namespace invoice_validators

bool invoiceFormValid(const InvoiceFormFields& fields, bool isValidate) {
    using namespace invoice_validators;
    // A check that returns a message converts to true, hence the negations. An empty unit code
    // passes its own check but makes the tax code required.
    return !taxCode(fields.taxCode, taxCodeRequired(fields.maDvqhns)) && !maDvqhns(fields.maDvqhns) &&
           !cccd(fields.cccd) && !required(fields.companyName) && !required(fields.address) &&
           !email(fields.email, isValidate) && !phone(fields.phone, isValidate);
}

OrderInvoice invoiceFromForm(const InvoiceFormFields& fields, bool isValidate) {
    OrderInvoice invoice;
    invoice.isValidate = isValidate;
    invoice.name = fields.name.trimmed();
    invoice.taxCode = fields.taxCode.trimmed();
    invoice.companyName = fields.companyName.trimmed();
    invoice.address = fields.address.trimmed();
    invoice.email = fields.email.trimmed();
    invoice.bank = fields.bank.trimmed();
    invoice.accountNumber = fields.bankNumber.trimmed();
    invoice.phone = fields.phone.trimmed();
    invoice.maDvqhns = fields.maDvqhns.trimmed();
    invoice.cccdan = fields.cccd.trimmed();
    return invoice;
}
