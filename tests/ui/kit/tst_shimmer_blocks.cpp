#include "support/test_registry.h"

#include "ui/kit/shimmer.h"

#include <QImage>
#include <QVBoxLayout>

// The menu placeholder draws its blocks once and colours them at each frame: what it shows must stay what a
// block filled in white, then in the shimmer's colours, shows.
class TestShimmerBlocks : public QObject {
    Q_OBJECT

    static constexpr QRgb kBackground = 0xFFFF00FF;

    struct Placeholder {
        Shimmer shimmer;
        Placeholder(QColor base, QColor highlight, QSize size) : shimmer(base, highlight) {
            shimmer.setAutoFillBackground(true);
            QPalette palette = shimmer.palette();
            palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
            shimmer.setPalette(palette);
            auto* layout = new QVBoxLayout(&shimmer);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new ListProductMenuLoadingWidget(&shimmer));
            shimmer.resize(size);
        }
        QImage picture(double phase) {
            shimmer.setPhase(phase);
            return shimmer.grab().toImage();
        }
    };

    static bool near(QRgb actual, QRgb expected) {
        return std::abs(qRed(actual) - qRed(expected)) <= 3 && std::abs(qGreen(actual) - qGreen(expected)) <= 3 &&
               std::abs(qBlue(actual) - qBlue(expected)) <= 3;
    }

private slots:
    // 600 px wide: the title block spans x 12–232 and y 4–56; the first card's picture x 4–179 and y 64–192,
    // its side's top block x 179–296 and y 64–114; x 296–304 lies between the cards, and the second card's
    // picture spans x 304–479. A phase of 0.375 puts the band's middle at x 150 and the band over 60–240;
    // 0.625 puts its middle at 450.
    void theBandColoursOnlyTheBlocksUnderIt_data() {
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<double>("phase");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRgb>("expected");
        const QColor opaque = QColor::fromRgba(0xFFF5F5F5);
        const QColor clear = QColor::fromRgba(0x00DCDADA);
        QTest::newRow("band middle on a block") << opaque << 0.375 << QPoint(150, 120) << QRgb(0xFFF5F5F5);
        QTest::newRow("block right of the band") << opaque << 0.375 << QPoint(280, 80) << QRgb(0xFFE0E0E0);
        QTest::newRow("block left of the band") << opaque << 0.375 << QPoint(20, 150) << QRgb(0xFFE0E0E0);
        QTest::newRow("band over no block") << opaque << 0.375 << QPoint(236, 30) << kBackground;
        QTest::newRow("between the cards") << opaque << 0.375 << QPoint(300, 80) << kBackground;
        QTest::newRow("clear highlight shows white") << clear << 0.375 << QPoint(150, 120) << QRgb(0xFFFFFFFF);
        QTest::newRow("band before the area") << opaque << 0.0 << QPoint(10, 120) << QRgb(0xFFE0E0E0);
        QTest::newRow("band past the area") << opaque << 1.0 << QPoint(470, 120) << QRgb(0xFFE0E0E0);
        QTest::newRow("band on the second card") << opaque << 0.625 << QPoint(450, 130) << QRgb(0xFFF5F5F5);
    }
    void theBandColoursOnlyTheBlocksUnderIt() {
        QFETCH(QColor, highlight);
        QFETCH(double, phase);
        QFETCH(QPoint, point);
        QFETCH(QRgb, expected);
        Placeholder placeholder(QColor::fromRgba(0xFFE0E0E0), highlight, QSize(600, 400));
        // An earlier frame elsewhere must leave nothing behind.
        placeholder.picture(1 - phase);
        const QRgb actual = placeholder.picture(phase).pixel(point);
        QVERIFY2(near(actual, expected),
                 qPrintable(QStringLiteral("%1 instead of %2").arg(actual, 8, 16).arg(expected, 8, 16)));
    }

    void aNewSizeDrawsTheBlocksAgain() {
        Placeholder placeholder(QColor::fromRgba(0xFFE0E0E0), QColor::fromRgba(0xFFF5F5F5), QSize(600, 400));
        QCOMPARE(placeholder.picture(0).pixel(300, 80), kBackground);
        // 800 px wide, the first card's side spans x 239–396.
        placeholder.shimmer.resize(800, 500);
        QVERIFY(near(placeholder.picture(0).pixel(300, 80), 0xFFE0E0E0));
        QCOMPARE(placeholder.picture(0).pixel(398, 80), kBackground);
    }
};

ZANTHOR_GUI_TEST(TestShimmerBlocks)
#include "tst_shimmer_blocks.moc"
