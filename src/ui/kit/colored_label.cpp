/*
 * Colours the text through the palette's WindowText role, which QLabel draws with; the roles not
 * set here stay inherited.
 */
#include "ui/kit/colored_label.h"

#include "ui/kit/plain_label.h"
#include "ui/kit/style.h"

#include <QLabel>

QLabel* coloredLabel(const QColor& color, const TextStyle& style, QWidget* parent) {
    QLabel* label = showingPlainText(new QLabel(parent));
    label->setFont(style.font());
    QPalette colors;
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}
