#pragma once

#include <QSizeF>

// Responsive sizing shared by every view. Lengths are given for the design size and scaled to the
// size of the root window; the root view reports that size whenever it lays out again.
class ScreenUtil {
public:
    static constexpr QSizeF designSize{1280, 800};
    // Windows up to this width (logical pixels) use the phone layout.
    static constexpr double maxPhoneWidth = 599;
    // Text follows the window only within these bounds, so it stays readable in a small window.
    static constexpr double minTextScale = 0.9;
    static constexpr double maxTextScale = 1.25;

    static void setScreenSize(QSizeF size);
    static QSizeF screenSize();

    // A width, a height and a text size of the design, scaled to the current window.
    static double w(double designWidth);
    static double h(double designHeight);
    static double sp(double designSize);
    static bool isPhone();
};
