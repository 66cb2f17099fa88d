#include "support/test_registry.h"

#include "ui/kit/thin_scroll_bar.h"

#include <QImage>
#include <QStyleOptionSlider>
#include <QTest>

// The thin bar draws only its handle, and draws it where the style has it, so that a finger on the drawn handle
// drags the list.
class TestThinScrollBar : public QObject {
    Q_OBJECT

    // Where the style puts the slider of the bar as it stands.
    struct Bar : ThinScrollBar {
        QRect slider() const {
            QStyleOptionSlider option;
            initStyleOption(&option);
            return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        }
    };

    // The rows of the grab with any drawn pixel, as [first, last].
    static std::pair<int, int> drawnRows(const QImage& image) {
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        return {first, last};
    }

private slots:
    void drawsTheHandleWhereTheStyleHasIt_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("top") << 0;
        QTest::newRow("middle") << 450;
        QTest::newRow("bottom") << 900;
    }
    void drawsTheHandleWhereTheStyleHasIt() {
        QFETCH(int, value);
        Bar bar;
        bar.setRange(0, 900);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
        bar.setValue(value);
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar.render(&image, {}, {}, QWidget::DrawChildren);

        const QRect handle = bar.slider();
        const auto [first, last] = drawnRows(image);
        QCOMPARE(first, handle.top());
        QCOMPARE(last, handle.bottom());
        // Nothing but the handle: no groove and no arrows above or below it.
        QVERIFY(handle.height() < bar.height() / 2);
    }

    void aDragOnTheDrawnHandleScrolls() {
        Bar bar;
        bar.setRange(0, 900);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QPoint grip = bar.slider().center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(&bar, grip + QPoint(0, 100));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + QPoint(0, 100));
        QVERIFY(bar.value() > 0);
    }
};

ZANTHOR_GUI_TEST(TestThinScrollBar)
#include "tst_thin_scroll_bar.moc"
