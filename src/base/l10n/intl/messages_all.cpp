#include "base/l10n/intl/messages_all.h"

#include "base/l10n/intl/locale.h"
#include "base/l10n/intl/message_tables.h"

#include <QHash>

namespace {

QHash<QString, const MessageLookup*>& registry() {
    static QHash<QString, const MessageLookup*> tables;
    return tables;
}

const MessageLookup* findExact(const QString& localeName) {
    if (localeName == u"en")
        return &messagesEn();
    if (localeName == u"ja")
        return &messagesJa();
    if (localeName == u"vi")
        return &messagesVi();
    if (localeName == u"zh")
        return &messagesZh();
    return nullptr;
}

bool messagesExistFor(const QString& localeName) {
    return findExact(localeName) != nullptr;
}

const MessageLookup* findGeneratedMessagesFor(const QString& localeName) {
    const auto chosen = chooseLocaleName(localeName, messagesExistFor);
    return chosen ? findExact(*chosen) : nullptr;
}

} // namespace

const QStringList& messageLanguages() {
    static const QStringList codes = {QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("vi"),
                                      QStringLiteral("zh")};
    return codes;
}

bool initializeMessages(const QString& localeName) {
    const auto chosen =
        chooseLocaleName(localeName, [](const QString& name) { return messageLanguages().contains(name); });
    if (!chosen)
        return false;
    if (!registry().contains(*chosen)) {
        const QString canonical = canonicalLocaleName(*chosen);
        if (const MessageLookup* table = findGeneratedMessagesFor(canonical)) {
            registry().insert(*chosen, table);
            registry().insert(canonical, table);
        }
    }
    return true;
}

const MessageLookup* registeredMessagesFor(const QString& localeName) {
    const auto chosen = chooseLocaleName(localeName, [](const QString& name) { return registry().contains(name); });
    return chosen ? registry().value(*chosen) : nullptr;
}
