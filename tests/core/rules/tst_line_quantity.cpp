/*
 * Tests both borders of the quantity check from each side: kLargeLineQuantity is the first
 * quantity that counts as large, and kMaxLineQuantity is the last one a line still takes.
 */
#include "support/test_registry.h"

#include "core/rules/line_quantity.h"

Q_DECLARE_METATYPE(LineQuantityCheck)

// Which typed quantities a line takes at once, after a confirmation, or not at all.
class LineQuantityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkLineQuantity_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<LineQuantityCheck>("check");
        QTest::newRow("one") << qint64(1) << LineQuantityCheck::fits;
        QTest::newRow("just below large") << kLargeLineQuantity - 1 << LineQuantityCheck::fits;
        QTest::newRow("large") << kLargeLineQuantity << LineQuantityCheck::large;
        QTest::newRow("the most a line holds") << kMaxLineQuantity << LineQuantityCheck::large;
        QTest::newRow("one more than a line holds") << kMaxLineQuantity + 1 << LineQuantityCheck::tooLarge;
        // Does not fit in 32 bits, so the row also holds the check to its 64-bit parameter.
        QTest::newRow("ten digits") << qint64(9999999999) << LineQuantityCheck::tooLarge;
    }
    void checkLineQuantity() {
        QFETCH(qint64, quantity);
        QFETCH(LineQuantityCheck, check);
        // The leading :: reaches the free function; without it the name would find this test
        // method, which takes no argument.
        QCOMPARE(::checkLineQuantity(quantity), check);
    }
};

ZANTHOR_TEST(LineQuantityTest)
#include "tst_line_quantity.moc"
