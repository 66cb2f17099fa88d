#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <type_traits>

class AppUtils {
public:
    // Trims, drops a leading "+"; a text then longer than 11 characters loses its first two,
    // otherwise a leading "84" becomes "0". Nothing else is checked.
    static QString convertPhone(const QString& phone);

    // True when both lists hold the same elements the same number of times, in any order.
    // Lists of texts are compared trimmed, without their empty elements.
    template <typename T>
    static bool checkListEqualsIgnoreOrder(const QList<T>& a, const QList<T>& b) {
        if constexpr (std::is_same_v<T, QString>)
            return countElements(trimmedTexts(a)) == countElements(trimmedTexts(b));
        else
            return countElements(a) == countElements(b);
    }

private:
    static QList<QString> trimmedTexts(const QList<QString>& texts);

    template <typename T>
    static QHash<T, int> countElements(const QList<T>& list) {
        QHash<T, int> counts;
        for (const T& element : list)
            ++counts[element];
        return counts;
    }
};
