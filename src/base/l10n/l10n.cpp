#include "base/l10n/l10n.h"

#include "base/l10n/intl/message_tables.h"
#include "base/l10n/intl/messages_all.h"

#include <QLocale>

#include <optional>

namespace {

std::optional<QString> currentName;
// The table chosen for currentName, found again only when a load changes it.
const MessageLookup* currentMessages = nullptr;

const MessageLookup& answeringMessages() {
    return currentMessages ? *currentMessages : messagesEn();
}

} // namespace

const S& S::load(const Locale& locale) {
    const QString name = canonicalLocaleName(locale.countryCode && locale.countryCode->isEmpty() ? locale.languageCode
                                                                                                 : locale.toString());
    initializeMessages(name);
    const bool changed = currentName != name;
    currentName = name;
    currentMessages = registeredMessagesFor(name);
    QLocale::setDefault(QLocale(name));
    if (changed)
        Q_EMIT notifier().languageChanged();
    return current();
}

const S& S::current() {
    // Texts follow the current language, not the instance, so one instance serves every load and
    // references to it stay valid.
    static const S catalogue;
    return catalogue;
}

QString S::currentLocaleName() {
    return currentName.value_or(QString());
}

QString S::currentLanguageCode() {
    return currentName ? localeLanguagePart(*currentName) : QStringLiteral("vi");
}

LanguageNotifier& S::notifier() {
    static LanguageNotifier languageNotifier;
    return languageNotifier;
}

QString S::lookup(MessageKey key) {
    return answeringMessages().message(key);
}

QString S::lookup(MessageKey key, std::initializer_list<QStringView> args) {
    return answeringMessages().message(key, args);
}

bool AppLocalizationDelegate::isSupported(const Locale& locale) const {
    return isSupportedLanguage(locale.languageCode);
}

bool AppLocalizationDelegate::isSupportedLanguage(const QString& languageCode) {
    return messageLanguages().contains(languageCode);
}
