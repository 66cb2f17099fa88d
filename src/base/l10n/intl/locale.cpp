#include "base/l10n/intl/locale.h"

namespace {

bool isSeparator(QChar c) {
    return c == u'-' || c == u'_';
}

// Index of the separator behind a language of 2 or 3 letters, or -1.
qsizetype languageSeparator(const QString& name) {
    if (name.size() > 2 && isSeparator(name[2]))
        return 2;
    if (name.size() > 3 && isSeparator(name[3]))
        return 3;
    return -1;
}

} // namespace

QString Locale::toString() const {
    QString name = languageCode;
    if (scriptCode)
        name += u'_' + *scriptCode;
    if (countryCode && !countryCode->isEmpty())
        name += u'_' + *countryCode;
    return name;
}

QString canonicalLocaleName(const QString& name) {
    if (name.size() <= 4)
        return name;
    const qsizetype separator = languageSeparator(name);
    if (separator < 0)
        return name;
    QString rest = name.mid(separator + 1);
    if (rest.size() < 4)
        rest = rest.toUpper();
    return name.left(separator) + u'_' + rest;
}

QString localeLanguagePart(const QString& name) {
    if (name.size() < 2)
        return name;
    const qsizetype separator = languageSeparator(name);
    if (separator >= 0)
        return name.left(separator).toLower();
    return name.size() <= 3 ? name.toLower() : name;
}

std::optional<QString> chooseLocaleName(const QString& name, const std::function<bool(const QString&)>& test) {
    for (const QString& candidate : {name, canonicalLocaleName(name), localeLanguagePart(name)}) {
        if (test(candidate))
            return candidate;
    }
    return std::nullopt;
}
