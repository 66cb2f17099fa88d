#pragma once

#include <QString>

// A text for a button's label, shown as it is: a button reads "&" as the mark of a shortcut.
inline QString buttonText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
