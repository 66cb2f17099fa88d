#pragma once

#include "base/l10n/intl/locale.h"
#include "base/l10n/intl/message_key.h"
#include "base/l10n/language_notifier.h"

#include <QString>
#include <QStringView>

#include <initializer_list>

// The message catalogue: one accessor per message key, answering in the language of the last load.
// Texts are looked up when read, so read them at draw time and again on notifier().languageChanged().
class S {
public:
    // Makes the locale's language current (English texts for a language without a table), sets it as
    // the default locale for formatting, and returns current(). Completes at once.
    static const S& load(const Locale& locale);
    // The catalogue; before the first load its texts are English.
    static const S& current();
    // The canonical locale name of the last load; empty before the first load.
    static QString currentLocaleName();
    // The language code of the last load ("vi", "en", "zh", "ja"); "vi" before the first load.
    static QString currentLanguageCode();
    // Emits languageChanged() after a load that changed the locale name.
    static LanguageNotifier& notifier();

#define MSG(key)                                                                                                       \
    QString key() const {                                                                                              \
        return lookup(MessageKey::key);                                                                                \
    }
#define MSG1(key, a)                                                                                                   \
    QString key(const QString& a) const {                                                                              \
        return lookup(MessageKey::key, {a});                                                                           \
    }
#define MSG2(key, a, b)                                                                                                \
    QString key(const QString& a, const QString& b) const {                                                            \
        return lookup(MessageKey::key, {a, b});                                                                        \
    }
#define MSG3(key, a, b, c)                                                                                             \
    QString key(const QString& a, const QString& b, const QString& c) const {                                          \
        return lookup(MessageKey::key, {a, b, c});                                                                     \
    }
#include "base/l10n/messages.def"

private:
    S() = default;

    static QString lookup(MessageKey key);
    static QString lookup(MessageKey key, std::initializer_list<QStringView> args);
};

// Hands the catalogue to the root view: which locales it serves and how it loads them.
class AppLocalizationDelegate {
public:
    // True for the languages "en", "ja", "vi" and "zh", whatever the script and country.
    bool isSupported(const Locale& locale) const;
    const S& load(const Locale& locale) const { return S::load(locale); }
    // A rebuilt delegate never loads again; only a change of locale does.
    bool shouldReload(const AppLocalizationDelegate&) const { return false; }

private:
    static bool isSupportedLanguage(const QString& languageCode);
};
