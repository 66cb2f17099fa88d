/*
 * Gives empty spacer widgets their fixed size: both sides for the square, one side for the other
 * two.
 */
#include "ui/kit/gap.h"

Gap::Gap(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
}

GapH::GapH(int height, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

GapW::GapW(int width, QWidget* parent) : QWidget(parent) {
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}
