#pragma once

#include <QFont>
#include <QSizeF>

class TextMetrics {
public:
    // The size of "60 phút trước" laid out on one line in the font: the width an age label needs.
    static QSizeF getTextSize(const QFont& style);
};
