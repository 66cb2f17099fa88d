/*
 * Applies the texts at once and again at each language change while the owner lives.
 */
#include "features/widgets/translated.h"

#include "generated/l10n.h"

void bindTexts(QObject* owner, std::function<void()> apply) {
    apply();
    QObject::connect(&S::notifier(), &LanguageNotifier::languageChanged, owner, std::move(apply));
}
