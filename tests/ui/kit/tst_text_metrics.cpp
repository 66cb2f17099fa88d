/*
 * Checks that TextMetrics::getTextSize() grows with the font and measures a single line of text.
 */
#include "support/test_registry.h"

#include "ui/kit/text_metrics.h"

#include <QFontMetricsF>

class TestTextMetrics : public QObject {
    Q_OBJECT

private slots:
    void textSizeIsOneLineOfTheStyle();
};

void TestTextMetrics::textSizeIsOneLineOfTheStyle() {
    QFont small;
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(20);
    const QSizeF smallSize = TextMetrics::getTextSize(small);
    const QSizeF largeSize = TextMetrics::getTextSize(large);
    QVERIFY(smallSize.width() > 0);
    QVERIFY(largeSize.width() > smallSize.width());
    // Two lines would need at least twice the line spacing, so a smaller height means one line.
    QVERIFY(smallSize.height() < 2 * QFontMetricsF(small).lineSpacing());
    // The measured text has to be wider than this sample in the same font.
    QVERIFY(largeSize.width() > QFontMetricsF(large).horizontalAdvance(QStringLiteral("60 phút")));
}

ZANTHOR_GUI_TEST(TestTextMetrics)
#include "tst_text_metrics.moc"
