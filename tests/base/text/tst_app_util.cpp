/*
 * Checks two helpers against tables of cases: one brings a phone number to its local form, the
 * other compares lists regardless of order. A data function fills the rows that the slot of the
 * same name fetches by column name, so names and types must agree in both.
 */
#include "support/test_registry.h"

#include "base/text/app_util.h"

class TestAppUtil : public QObject {
    Q_OBJECT

private slots:
    void convertPhone_data();
    void convertPhone();
    void listsIgnoringOrder_data();
    void listsIgnoringOrder();
    void otherListsAsTheyAre();
};

void TestAppUtil::convertPhone_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("+84 and nine digits") << "+84912345678"
                                         << "0912345678";
    QTest::newRow("84 and nine digits") << "84912345678"
                                        << "0912345678";
    QTest::newRow("surrounding spaces") << "  +84912345678 "
                                        << "0912345678";
    // Here 84 is followed by ten digits, not nine, and is dropped without a 0 being put in its
    // place.
    QTest::newRow("12 characters lose two") << "849123456789"
                                            << "9123456789";
    QTest::newRow("+ and 12 characters") << "+849123456789"
                                         << "9123456789";
    QTest::newRow("already 0") << " 0912345678 "
                               << "0912345678";
    QTest::newRow("84 inside is kept") << "0984123456"
                                       << "0984123456";
    // The prefix is replaced although the rest isn't purely digits; the dash and the inner space
    // stay.
    QTest::newRow("other characters kept") << "84-91 234"
                                           << "0-91 234";
    QTest::newRow("empty") << "   "
                           << "";
}

void TestAppUtil::convertPhone() {
    QFETCH(QString, phone);
    QFETCH(QString, expected);
    QCOMPARE(AppUtils::convertPhone(phone), expected);
}

void TestAppUtil::listsIgnoringOrder_data() {
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<bool>("equal");
    // Entries are trimmed and blank ones ignored, so both sides come down to A and B.
    QTest::newRow("order, spaces, empties") << QStringList{"A", " B", ""} << QStringList{"B ", "  ", "A"} << true;
    QTest::newRow("twice against once") << QStringList{"A", "A", "B"} << QStringList{"A", "B"} << false;
    QTest::newRow("twice against twice") << QStringList{"A", "B", "A"} << QStringList{"A", "A", "B"} << true;
    QTest::newRow("empty against blanks") << QStringList{} << QStringList{"", " "} << true;
    QTest::newRow("case matters") << QStringList{"a"} << QStringList{"A"} << false;
}

void TestAppUtil::listsIgnoringOrder() {
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(bool, equal);
    QCOMPARE(AppUtils::checkListEqualsIgnoreOrder(a, b), equal);
    // Swapped as well, because a check that merely looks up one list's entries in the other could
    // pass one way round.
    QCOMPARE(AppUtils::checkListEqualsIgnoreOrder(b, a), equal);
}

void TestAppUtil::otherListsAsTheyAre() {
    QVERIFY(AppUtils::checkListEqualsIgnoreOrder(QList<qint64>{4, 7, 4}, QList<qint64>{7, 4, 4}));
    QVERIFY(!AppUtils::checkListEqualsIgnoreOrder(QList<qint64>{4, 7}, QList<qint64>{4, 7, 7}));
    // Among numbers 0 is an ordinary entry, not skipped as blank strings are.
    QVERIFY(!AppUtils::checkListEqualsIgnoreOrder(QList<qint64>{0}, QList<qint64>{}));
}

ZANTHOR_TEST(TestAppUtil)
#include "tst_app_util.moc"
