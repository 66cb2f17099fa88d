/*
 * Writes a double with the fewest digits that read back as the same value. std::to_chars gives the
 * digits and the exponent, and the position of the decimal point then decides between plain and
 * exponent notation.
 */
#include "base/records/text_form.h"

#include <charconv>
#include <cmath>
#include <string>

QString doubleToText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto ePos = scientific.find('e');
    std::string mantissa = scientific.substr(0, ePos);
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    const bool negative = mantissa.front() == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;

    // The value is 0.<digits> x 10^n.
    const int n = exponent + 1;
    const int k = int(digits.size());
    std::string text;
    if (k <= n && n <= 21) {
        // Zeros fill the places up to the point: 1500 has digits 15, k = 2 and n = 4, giving
        // 1500.0.
        text = digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        // For 0.00015 the digits are 15 and n = -3, so three zeros go before them. 0.000001 has n
        // = -5 and is still written plainly; 1e-7 has n = -6 and takes the exponent.
        text = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        text = digits.substr(0, 1);
        if (k > 1) {
            text += '.';
            text.append(digits, 1);
        }
        text += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    if (negative)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.c_str());
}
