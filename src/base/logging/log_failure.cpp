#include "base/logging/log_failure.h"

#include "base/async/exception_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kHidden = QStringLiteral("***");

// A pattern matches only a text that holds one of its anchors, in any case: a text without them is left
// alone without compiling the pattern.
struct Rule {
    QList<QLatin1String> anchors;
    QRegularExpression pattern;
    QString replacement;

    bool mayMatch(const QString& text) const {
        return std::any_of(anchors.cbegin(), anchors.cend(),
                           [&text](QLatin1String anchor) { return text.contains(anchor, Qt::CaseInsensitive); });
    }
};

const QList<Rule>& rules() {
    constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
    static const QList<Rule> list{
        {{QLatin1String("authorization")},
         QRegularExpression(QStringLiteral("(authorization[\"']?\\s*[:=]\\s*[\"']?)[^\"'\\n,;}]+"), caseless),
         QStringLiteral("\\1") + kHidden},
        {{QLatin1String("bearer")},
         QRegularExpression(QStringLiteral("\\b(Bearer\\s+)[^\\s\"',;]+"), caseless),
         QStringLiteral("\\1") + kHidden},
        {{QLatin1String("passw"), QLatin1String("token"), QLatin1String("secret")},
         QRegularExpression(QStringLiteral("([\\w-]*(?:password|passwd|token|secret)[\\w-]*[\"']?\\s*[:=]\\s*[\"']?)"
                                           "[^\\s\"'&,;}]+"),
                            caseless),
         QStringLiteral("\\1") + kHidden},
        {{QLatin1String("code")},
         QRegularExpression(QStringLiteral("(\"code\"\\s*:\\s*\"?|[?&]code=)[^\\s\"'&,;}]+"), caseless),
         QStringLiteral("\\1") + kHidden},
        {{QLatin1String("://")},
         QRegularExpression(QStringLiteral("([a-z][a-z0-9+.-]*://)[^/\\s@]+@"), caseless),
         QStringLiteral("\\1") + kHidden + QLatin1Char('@')},
        {{QLatin1String("/bot")},
         QRegularExpression(QStringLiteral("(/bot)\\d+:[\\w-]+")),
         QStringLiteral("\\1") + kHidden},
    };
    return list;
}

} // namespace

QString withoutSecrets(const QString& text) {
    QString clean = text;
    for (const Rule& rule : rules()) {
        if (rule.mayMatch(clean))
            clean.replace(rule.pattern, rule.replacement);
    }
    return clean;
}

void logFailure(QMessageLogger::CategoryFunction category, const QString& what, const std::exception_ptr& failure) {
    const QString text = exceptionText(failure);
    qCWarning(category).noquote() << what + QStringLiteral(": ") +
                                         (text.isEmpty() ? QStringLiteral("unknown failure") : withoutSecrets(text));
}
