/*
 * Looks up a text in a JSON map keyed by language. The public methods differ in where the key
 * comes from and in whether an entry is the text itself or a map with a field; pick() does the
 * lookup and the fallback to Vietnamese for them.
 */
#include "base/text/language.h"

#include "base/l10n/l10n.h"

#include <optional>

namespace {

// The result points into map and is valid only as long as map lives unchanged. Anything but an
// object has no members, and a null counts as missing.
const Json* member(const Json& map, const QString& key) {
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key.toStdString());
    if (found == map.end() || found->is_null())
        return nullptr;
    return &*found;
}

// The text form of map[key] or map[key][field]; nullopt when an entry is missing or null.
std::optional<QString> entryText(const Json& map, const QString& key, const char* field) {
    const Json* entry = member(map, key);
    // An entry that is a plain text where a map is expected ends as nullptr here, and so as
    // missing.
    if (entry && field)
        entry = member(*entry, QLatin1String(field));
    if (!entry)
        return std::nullopt;
    return jsonToText(*entry);
}

QString pick(const JsonValue& language, const QString& key, const char* field) {
    // A record without names in other languages has nothing to look up.
    if (language.json().empty())
        return QString();
    const QString fallback = entryText(language.json(), QStringLiteral("vi"), field).value_or(QString());
    const std::optional<QString> value = entryText(language.json(), key, field);
    // With {"vi": {"name": "Trà"}, "en": {"name": "NULL"}} the key "en" gives "Trà". An empty text
    // is a value and does not fall back.
    if (!value || value->toLower() == QLatin1String("null"))
        return fallback;
    return *value;
}

} // namespace

QString AppLanguageUtils::languageKey() {
    const QString language = S::currentLanguageCode();
    return language == QLatin1String("ja") ? QStringLiteral("jp") : language;
}

QString AppLanguageUtils::getNameComplex(const JsonValue& language) {
    return pick(language, languageKey(), "name");
}

QString AppLanguageUtils::getUnitComplex(const JsonValue& language) {
    return pick(language, languageKey(), "unit");
}

QString AppLanguageUtils::getNameNormal(const JsonValue& language) {
    return pick(language, languageKey(), nullptr);
}

QString AppLanguageUtils::getNameComplex(const JsonValue& language, const QString& key) {
    return pick(language, key, "name");
}

QString AppLanguageUtils::getNameNormal(const JsonValue& language, const QString& key) {
    return pick(language, key, nullptr);
}
