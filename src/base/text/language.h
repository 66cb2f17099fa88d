#pragma once

#include "base/records/json_value.h"

#include <QString>

// Texts of a record's language map ("vi", "en", "zh", "jp") in the current language of the message catalogue,
// Vietnamese when the current one is missing or reads "null" in any letter case.
class AppLanguageUtils {
public:
    // The map key of the current language: "jp" for "ja", else the language code itself.
    static QString languageKey();
    // Maps whose entries are maps holding "name" (and "unit").
    static QString getNameComplex(const JsonValue& language);
    static QString getUnitComplex(const JsonValue& language);
    // Maps whose entries are the texts themselves.
    static QString getNameNormal(const JsonValue& language);
    // The same in the language of the given map key, for work away from the UI thread.
    static QString getNameComplex(const JsonValue& language, const QString& key);
    static QString getNameNormal(const JsonValue& language, const QString& key);
};
