#pragma once

#include <QString>

class TextUtil {
public:
    // The accent-free, lower-case, trimmed search key of a text: Vietnamese letters with marks become
    // their base letters ("Phở Bò" and "pho bo" give "pho bo"; đ and Đ give d). Other marked letters stay.
    static QString normalizeText(const QString& text);
};
