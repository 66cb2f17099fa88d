#pragma once

#include <QString>

#include <optional>

// Validators of form fields: nullopt when the input is acceptable, else the message shown under the field.

// A birthday typed as dd/MM/yyyy: "Chưa đúng định dạng" unless the first three parts split at "/" are
// whole numbers; "Ngày không hợp lệ" unless they name a day of the calendar in the years 1912 to 2200.
std::optional<QString> checkInputDate(const QString& text);

class FieldValidationUtils {
public:
    // failBack, or S::not_be_empty without one, when absent or blank.
    static std::optional<QString> checkRequired(const std::optional<QString>& value,
                                                const std::optional<QString>& failBack = std::nullopt);
    // S::not_be_empty when absent or blank; S::email_invalid unless the untrimmed text is
    // name@domain with a last part of 2 to 8 ASCII letters, digits, "_" or "-".
    static std::optional<QString> validateEmail(const std::optional<QString>& value);
};
