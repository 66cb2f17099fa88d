/*
 * Applies the texts once, then hands the function to a language-change connection.
 */
#include "ui/kit/translated.h"

#include "base/l10n/l10n.h"

void bindTexts(QObject* owner, std::function<void()> apply) {
    apply();
    QObject::connect(&S::notifier(), &LanguageNotifier::languageChanged, owner, std::move(apply));
}
