/*
 * Measures a fixed sample text, without wrapping, in the caller's font.
 */
#include "ui/kit/text_metrics.h"

#include <QFontMetricsF>

QSizeF TextMetrics::getTextSize(const QFont& style) {
    return QFontMetricsF(style).size(Qt::TextSingleLine, QStringLiteral("60 phút trước"));
}
