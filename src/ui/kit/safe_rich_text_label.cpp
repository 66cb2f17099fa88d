/*
 * Switches off links and interaction on the label, then hands it only what SafeRichText::fromHtml
 * returns.
 */
#include "ui/kit/safe_rich_text_label.h"

#include "base/text/safe_rich_text.h"

#include <QLabel>

void setSafeRichText(QLabel* label, const QString& html) {
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(SafeRichText::fromHtml(html));
}
