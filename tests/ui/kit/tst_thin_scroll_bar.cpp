#include "support/test_registry.h"

#include "ui/kit/thin_scroll_bar.h"

#include <QImage>
#include <QStyleOptionSlider>
#include <QTest>

// The thin bar draws only its handle, and draws it where the style has it, so that a finger on the drawn handle
// drags the list.
class TestThinScrollBar : public QObject {
    Q_OBJECT

    static QRect slider(ThinScrollBar& bar) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        option.upsideDown = bar.invertedAppearance();
        option.subControls = QStyle::SC_All;
        return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    }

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
        ThinScrollBar bar;
        bar.setRange(0, 900);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
        bar.setValue(value);
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar.render(&image, {}, {}, QWidget::DrawChildren);

        const QRect handle = slider(bar);
        const auto [first, last] = drawnRows(image);
        QCOMPARE(first, handle.top());
        QCOMPARE(last, handle.bottom());
        // Nothing but the handle: no groove and no arrows above or below it.
        QVERIFY(handle.height() < bar.height() / 2);
    }

    void aDragOnTheDrawnHandleScrolls() {
        ThinScrollBar bar;
        bar.setRange(0, 900);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QPoint grip = slider(bar).center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(&bar, grip + QPoint(0, 100));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + QPoint(0, 100));
        QVERIFY(bar.value() > 0);
    }
};

ZANTHOR_GUI_TEST(TestThinScrollBar)
#include "tst_thin_scroll_bar.moc"
