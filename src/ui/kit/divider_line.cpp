/*
 * Makes a plain frame, fixed one pixel high and coloured grey.
 */
#include "ui/kit/divider_line.h"

#include <QFrame>

QFrame* dividerLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
}
