/*
 * Keeps one window size for the whole process and scales design lengths by its ratio to the design
 * size; results already handed out do not follow a later change.
 */
#include "ui/kit/screen_util.h"

#include <algorithm>

namespace {

QSizeF& currentSize() {
    static QSizeF size = ScreenUtil::designSize;
    return size;
}

} // namespace

void ScreenUtil::setScreenSize(QSizeF size) {
    if (size.width() > 0 && size.height() > 0)
        currentSize() = size;
}

QSizeF ScreenUtil::screenSize() {
    return currentSize();
}

double ScreenUtil::w(double designWidth) {
    return designWidth * currentSize().width() / designSize.width();
}

double ScreenUtil::h(double designHeight) {
    return designHeight * currentSize().height() / designSize.height();
}

double ScreenUtil::sp(double size) {
    // The tighter direction decides: a 1600 by 800 window gives ratios 1.25 and 1, so text keeps
    // its size.
    const double scale =
        std::min(currentSize().width() / designSize.width(), currentSize().height() / designSize.height());
    return size * std::clamp(scale, minTextScale, maxTextScale);
}

bool ScreenUtil::isPhone() {
    return currentSize().width() <= maxPhoneWidth;
}
