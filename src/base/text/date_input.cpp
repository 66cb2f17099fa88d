/*
 * Filters what is typed into a text field, edit by edit. Each formatter receives the proposed
 * value and returns it unchanged, returns a corrected one with the caret at the end, or falls back
 * to the old one.
 */
#include "base/text/date_input.h"

#include <QRegularExpression>

namespace {

// Works on code points: a character outside the basic plane is one match.
const QRegularExpression& emojiExpression() {
    static const QRegularExpression expression(
        QStringLiteral(R"([\x{1F600}-\x{1F64F}]|[\x{1F300}-\x{1F5FF}]|[\x{1F680}-\x{1F6FF}]|[\x{1F1E0}-\x{1F1FF}])"
                       R"(|[\x{2600}-\x{26FF}]|[\x{2700}-\x{27BF}]|[\x{1F900}-\x{1F9FF}]|[\x{1FA70}-\x{1FAFF}])"));
    return expression;
}

// White space is spelled out: the set of ECMAScript's \s, wider than PCRE's ASCII-only \s.
const QRegularExpression& disallowedExpression() {
    // The second literal needs the delimiter re because its text contains a parenthesis followed
    // by a quote, which would end a plain raw string.
    static const QRegularExpression expression(QStringLiteral(
        R"([^a-zA-Z0-9\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})"
        R"re(\x{C0}-\x{1EFF}.,:;!?()"'+\-=/@#&%*_])re"));
    return expression;
}

} // namespace

TextEditingValue DateText2Formatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                      const TextEditingValue& newValue) const {
    const qsizetype length = newValue.text.size();
    // Deletions pass untouched. Otherwise a backspace on "12/" would leave "12" and get its slash
    // back at once.
    if (length == 0 || length <= oldValue.text.size())
        return newValue;
    if (length > 10)
        return oldValue;
    // "12" becomes "12/" with the caret at 3, and "12/34" becomes "12/34/" with the caret at 6.
    if (length == 2 || length == 5)
        return TextEditingValue::collapsed(newValue.text + QLatin1Char('/'), int(length) + 1);
    return newValue;
}

TextEditingValue DataSafeInputFormatter::formatEditUpdate(const TextEditingValue&,
                                                          const TextEditingValue& newValue) const {
    QString cleaned = newValue.text;
    cleaned.remove(emojiExpression());
    cleaned.remove(disallowedExpression());
    // An unchanged text keeps its selection; after a removal the old offsets could lie past the
    // end.
    if (cleaned == newValue.text)
        return newValue;
    const int end = int(cleaned.size());
    return TextEditingValue::collapsed(std::move(cleaned), end);
}
