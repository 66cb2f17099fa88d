#include "support/shown_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTextDocument>

namespace zanthor::test {

namespace {

QString drawn(const QString& text, Qt::TextFormat format) {
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

} // namespace

QByteArray markupNameAsJson() {
    return QJsonDocument(QJsonArray{kMarkupName}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QString shownText(const QLabel* label) {
    return drawn(label->text(), label->textFormat());
}

QString shownToolTip(const QWidget* widget) {
    return drawn(widget->toolTip(), Qt::AutoText);
}

QStringList notShownAsTyped(const QWidget* root, const QString& text) {
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    QStringList faults;
    bool carried = false;
    for (const QWidget* widget : widgets) {
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->text().contains(text)) {
            carried = true;
            if (!shownText(label).contains(text))
                faults << nameOf(label);
        }
        const QString tip = shownToolTip(widget);
        if (widget->toolTip().contains(text) || tip.contains(text)) {
            carried = true;
            if (!tip.contains(text))
                faults << nameOf(widget) + QStringLiteral(" (tooltip)");
        }
    }
    if (!carried)
        faults << QStringLiteral("nothing carries it");
    return faults;
}

} // namespace zanthor::test
