/*
 * Draws QR codes in a real widget, grabs the picture and decodes it again, so what is tested is
 * that the drawn code can be read. The data rows vary text, style and widget size; the finder
 * patterns are also checked for colour. A last test covers text too long for a code. The style is
 * global and must be set before the view is built.
 */
#include "support/test_registry.h"

#include "support/qr_decode.h"
#include "support/screenshot.h"
#include "ui/kit/qr_code_view.h"
#include "ui/kit/style.h"

class TestQrCodeView : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void readsBack_data();
    void readsBack();
    void textBeyondAQrCode();
};

// Runs after failed rows as well, so the style of one row does not colour the next test.
void TestQrCodeView::cleanup() {
    CustomStyle::updateStyle(0);
}

void TestQrCodeView::readsBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("styleId");
    QTest::addColumn<int>("side");
    const QString link = QStringLiteral("https://order.zanthor.vn/o2o?restaurant=12&order=88&code=OD-2412");
    for (int styleId : CustomStyle::trademark)
        QTest::newRow(qPrintable(QStringLiteral("link, style %1").arg(styleId))) << link << styleId << 256;
    QTest::newRow("Vietnamese text") << QStringLiteral("Quét mã để gọi món tại Bàn 12") << 0 << 256;
    // The 31 characters in front and 269 letters make 300.
    QTest::newRow("300-character link") << QStringLiteral("https://order.zanthor.vn/o2o?t=") + QString(269, u'x') << 0
                                        << 256;
    QTest::newRow("large view") << link << 0 << 360;
}

void TestQrCodeView::readsBack() {
    QFETCH(QString, text);
    QFETCH(int, styleId);
    QFETCH(int, side);
    CustomStyle::updateStyle(styleId);
    QrCodeView view(text);
    view.setFixedSize(side, side);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.hasCode());
    const QImage picture = view.grab().toImage();
    QCOMPARE(zanthor::test::decodeQr(picture), text);
    // The outer rings of the three finder patterns are drawn in the main colour, or in a darker shade of it
    // (same hue) when it is too light to be read.
    const QColor main = CustomStyle::mainColor;
    // Pixel 12 from the left or top matches pixel side - 13 from the far edge, 243 for a side of
    // 256. The bottom right corner is left out because a QR code has no finder pattern there.
    for (const QPoint corner : {QPoint(12, 12), QPoint(side - 13, 12), QPoint(12, side - 13)}) {
        const QColor drawn = picture.pixelColor(corner);
        // For example, red 200, green 60, blue 60 has a qGray of 108 and must be drawn darker.
        if (qGray(main.rgb()) < 100) {
            QCOMPARE(drawn, main);
        } else {
            QVERIFY(qGray(drawn.rgb()) < 100);
            QCOMPARE(drawn.hsvHue(), main.hsvHue());
        }
    }
    // Depends on the row name built in readsBack_data(). The QByteArray makes this a comparison of
    // text, not of pointers.
    if (QTest::currentDataTag() == QByteArray("link, style 0"))
        zanthor::test::saveScreenshot(&view, QStringLiteral("qr_code_view"));
}

void TestQrCodeView::textBeyondAQrCode() {
    // The largest QR code holds 2953 bytes and lower-case letters take one byte each, so 3000 do
    // not fit. The same view must recover when it gets a short text.
    QrCodeView view(QString(3000, u'a'));
    QVERIFY(!view.hasCode());
    view.setData(QStringLiteral("https://z.vn"));
    QVERIFY(view.hasCode());
}

ZANTHOR_GUI_TEST(TestQrCodeView)
#include "tst_qr_code_view.moc"
