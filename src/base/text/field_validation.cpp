/*
 * Checks form input and returns the message to show, or nullopt when there is nothing to object
 * to. Blank input is tested before the format, so an empty field gets its own message.
 */
#include "base/text/field_validation.h"

#include "base/l10n/l10n.h"

#include <QDate>
#include <QRegularExpression>

namespace {

bool isBlank(const std::optional<QString>& value) {
    return !value || value->trimmed().isEmpty();
}

// ASCII word characters spelled out, and \z: PCRE's $ would also accept a final line break.
const QRegularExpression& emailExpression() {
    static const QRegularExpression expression(
        QStringLiteral(R"(^[A-Za-z0-9_.\-]+@([A-Za-z0-9_\-]+\.)+[A-Za-z0-9_\-]{2,8}\z)"));
    return expression;
}

} // namespace

std::optional<QString> checkInputDate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    // Only a lower limit: parts after the third are ignored. Leading zeros are not required
    // either, so "1/2/2000" passes.
    if (parts.size() < 3)
        return QStringLiteral("Chưa đúng định dạng");
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok, 10);
        if (!ok)
            return QStringLiteral("Chưa đúng định dạng");
    }
    const auto [day, month, year] = numbers;
    // QDate knows the month lengths and leap years: 29/02/2024 passes, 29/02/2023 does not.
    if (year < 1912 || year > 2200 || !QDate::isValid(year, month, day))
        return QStringLiteral("Ngày không hợp lệ");
    return std::nullopt;
}

std::optional<QString> FieldValidationUtils::checkRequired(const std::optional<QString>& value,
                                                           const std::optional<QString>& failBack) {
    if (isBlank(value))
        return failBack.value_or(S::current().not_be_empty());
    return std::nullopt;
}

std::optional<QString> FieldValidationUtils::validateEmail(const std::optional<QString>& value) {
    // This also covers an absent value, so the dereference below has something to read.
    if (isBlank(value))
        return S::current().not_be_empty();
    if (!emailExpression().match(*value).hasMatch())
        return S::current().email_invalid();
    return std::nullopt;
}
