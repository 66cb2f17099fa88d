/*
 * Normalises phone numbers and prepares text lists for comparison.
 */
#include "base/text/app_util.h"

QString AppUtils::convertPhone(const QString& phone) {
    QString result = phone.trimmed();
    if (result.startsWith(QLatin1Char('+')))
        result.remove(0, 1);
    // "+840123456789" has 12 characters without the plus and gives "0123456789"; "84123456789" has
    // 11 and gives the same through the prefix replacement.
    if (result.size() > 11)
        return result.mid(2);
    if (result.startsWith(QLatin1String("84")))
        result.replace(0, 2, QLatin1String("0"));
    return result;
}

QList<QString> AppUtils::trimmedTexts(const QList<QString>& texts) {
    QList<QString> result;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            result << trimmed;
    }
    return result;
}
