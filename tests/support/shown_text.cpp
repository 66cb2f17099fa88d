/*
 * Compares the text a widget holds with the text it draws, and measures whether a dialog leaves
 * its text and buttons whole. The text checks go through drawn(), which turns markup into the
 * plain text left after rendering; the geometry checks go through wholeWithin(). Both checkers
 * return a list of faults instead of asserting, so one call can report several. Sizes and
 * positions are read as they stand, so the dialog has to be shown and laid out before
 * cutFromView() is called.
 */
#include "support/shown_text.h"

#include <QAbstractButton>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

namespace zanthor::test {

namespace {

// With AutoText the string itself decides: "<b>Phở</b>" comes back as "Phở", while a PlainText
// label gives it back with its tags.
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

// Whether the widget lies whole within each of its parents up to the dialog: nothing of it is clipped away.
bool wholeWithin(const QWidget* widget, const QWidget* dialog) {
    // The rectangle starts in the widget's own coordinates, and each turn moves it into those of
    // the next parent before comparing. A button 100 px wide at x = 250 in a parent 300 px wide
    // ends at 350 and fails.
    QRect rect = widget->rect();
    for (const QWidget* at = widget; at != dialog && at->parentWidget(); at = at->parentWidget()) {
        rect.translate(at->pos());
        if (!at->parentWidget()->rect().contains(rect))
            return false;
    }
    return true;
}

} // namespace

QByteArray markupNameAsJson() {
    // The string is wrapped in an array to make a document of it, then the brackets are cut off:
    // ["x"] becomes "x". Quotes inside the name stay escaped.
    return QJsonDocument(QJsonArray{kMarkupName}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QString shownText(const QLabel* label) {
    return drawn(label->text(), label->textFormat());
}

QString shownToolTip(const QWidget* widget) {
    return drawn(widget->toolTip(), Qt::AutoText);
}

QStringList notShownAsTyped(const QWidget* root, const QString& text) {
    // findChildren() goes through all descendants but leaves out the root, so the root is put in
    // first.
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
        // The drawn form counts too: a tooltip holding the text with its angle brackets escaped
        // carries it only once rendered, and that is no fault.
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

QStringList cutFromView(const QDialog* dialog, const QLabel* text) {
    QStringList faults;
    const int needed = text->heightForWidth(text->width());
    if (text->height() < needed)
        faults
            << QStringLiteral("%1 is %2 px high, its lines need %3").arg(nameOf(text)).arg(text->height()).arg(needed);
    const QScrollArea* area = nullptr;
    for (QWidget* up = text->parentWidget(); up && up != dialog; up = up->parentWidget()) {
        // Only an area that scrolls the label itself counts. A label inside a larger scrolled page
        // must lie whole in the viewport, by the other branch.
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget() == text)
            area = scroll;
    }
    if (area) {
        // A viewport of 200 px with a scroll bar maximum of 150 reaches 350 px down the label.
        const int reach = area->viewport()->height() + area->verticalScrollBar()->maximum();
        if (reach < text->height())
            faults << QStringLiteral("%1 scrolls over %2 px of %3").arg(nameOf(text)).arg(reach).arg(text->height());
        if (!wholeWithin(area, dialog))
            faults << QStringLiteral("the scroll area of %1 is cut").arg(nameOf(text));
    } else if (!wholeWithin(text, dialog)) {
        faults << QStringLiteral("%1 is cut").arg(nameOf(text));
    }
    const QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // Both rectangles are in screen coordinates here. A dialog without a parent has no window to
    // leave and skips this check.
    if (window && !QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(dialog->geometry()))
        faults << QStringLiteral("the dialog leaves its window");
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || !wholeWithin(button, dialog))
            faults << QStringLiteral("%1 is not whole in view and enabled").arg(nameOf(button));
    }
    return faults;
}

} // namespace zanthor::test
