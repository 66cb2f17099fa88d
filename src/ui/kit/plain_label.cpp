#include "ui/kit/plain_label.h"

#include <QLabel>
#include <QTextDocument>

QLabel* plainWrappedLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* showingPlainText(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    // A tooltip has no text format of its own: one that looks like markup goes as the escaped paragraph.
    widget->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text);
}
