#include "base/logging/log_failure.h"

#include "base/async/exception_text.h"

#include <QRegularExpression>

namespace {

const QString kHidden = QStringLiteral("***");

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

const QList<Rule>& rules() {
    constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
    static const QList<Rule> list{
        {QRegularExpression(QStringLiteral("(authorization[\"']?\\s*[:=]\\s*[\"']?)[^\"'\\n,;}]+"), caseless),
         QStringLiteral("\\1") + kHidden},
        {QRegularExpression(QStringLiteral("\\b(Bearer\\s+)[^\\s\"',;]+"), caseless), QStringLiteral("\\1") + kHidden},
        {QRegularExpression(QStringLiteral("([\\w-]*(?:password|passwd|token|secret)[\\w-]*[\"']?\\s*[:=]\\s*[\"']?)"
                                           "[^\\s\"'&,;}]+"),
                            caseless),
         QStringLiteral("\\1") + kHidden},
        {QRegularExpression(QStringLiteral("(\"code\"\\s*:\\s*\"?|[?&]code=)[^\\s\"'&,;}]+"), caseless),
         QStringLiteral("\\1") + kHidden},
        {QRegularExpression(QStringLiteral("([a-z][a-z0-9+.-]*://)[^/\\s@]+@"), caseless),
         QStringLiteral("\\1") + kHidden + QLatin1Char('@')},
        {QRegularExpression(QStringLiteral("(/bot)\\d+:[\\w-]+")), QStringLiteral("\\1") + kHidden},
    };
    return list;
}

} // namespace

QString withoutSecrets(const QString& text) {
    QString clean = text;
    for (const Rule& rule : rules())
        clean.replace(rule.pattern, rule.replacement);
    return clean;
}

void logFailure(QMessageLogger::CategoryFunction category, const QString& what, const std::exception_ptr& failure) {
    const QString text = exceptionText(failure);
    qCWarning(category).noquote() << what + QStringLiteral(": ") +
                                         (text.isEmpty() ? QStringLiteral("unknown failure") : withoutSecrets(text));
}
