/*
 * Checks the height FlowLayout reports for a width and the places it then gives its items, both
 * taken from the same table row.
 */
#include "support/test_registry.h"

#include "ui/kit/flow_layout.h"

#include <QWidget>

// Rows of four items 80 x 30 with gaps of 12 in a box of a given width.
class FlowLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<int>("height");
        // Four items and three gaps need 4 * 80 + 3 * 12 = 356 pixels, which fits in 400.
        QTest::newRow("one row") << 400 << QList<QPoint>{{0, 0}, {92, 0}, {184, 0}, {276, 0}} << 30;
        // Two items and a gap are exactly 172 wide, so an exact fit does not wrap. The second row
        // starts at 30 + 12 = 42 and ends at 72.
        QTest::newRow("two fit exactly") << 172 << QList<QPoint>{{0, 0}, {92, 0}, {0, 42}, {92, 42}} << 72;
        QTest::newRow("one pixel short") << 171 << QList<QPoint>{{0, 0}, {0, 42}, {0, 84}, {0, 126}} << 156;
        // An item wider than the box still gets a row to itself, with the same total of 4 * 30 + 3
        // * 12 = 156.
        QTest::newRow("narrower than an item") << 50 << QList<QPoint>{{0, 0}, {0, 42}, {0, 84}, {0, 126}} << 156;
    }
    void rows() {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, places);
        QFETCH(int, height);
        QWidget box;
        auto* layout = new FlowLayout(12, 12, &box);
        QList<QWidget*> items;
        for (int i = 0; i < 4; ++i) {
            auto* item = new QWidget(&box);
            item->setFixedSize(80, 30);
            layout->addWidget(item);
            items << item;
        }
        QCOMPARE(layout->heightForWidth(width), height);
        layout->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(items[i]->pos(), places[i]);
    }
};

ZANTHOR_GUI_TEST(FlowLayoutTest)
#include "tst_flow_layout.moc"
