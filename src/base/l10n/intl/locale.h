#pragma once

#include <QString>

#include <functional>
#include <optional>

// A locale as the interface hands it over: a language code with an optional script and country.
struct Locale {
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    // The language code, then "_" and the script when present, then "_" and a non-empty country.
    QString toString() const;

    bool operator==(const Locale&) const = default;
};

// "en-us" and "en_us" become "en_US"; names of up to 4 characters, and names without a "-" or "_"
// at index 2 or 3, stay as they are; a part of 4 or more characters behind the separator keeps its case.
QString canonicalLocaleName(const QString& name);

// The lower-cased language of a name: "en" for "EN_us", "haw" for "haw-US".
QString localeLanguagePart(const QString& name);

// The first of the name, its canonical form and its language part that passes the test.
std::optional<QString> chooseLocaleName(const QString& name, const std::function<bool(const QString&)>& test);
