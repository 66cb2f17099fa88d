#include "ui/kit/colored_label.h"

#include "ui/kit/style.h"

#include <QLabel>

QLabel* coloredLabel(const QColor& color, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    QPalette colors;
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}
