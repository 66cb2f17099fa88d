#include "support/test_registry.h"

#include "core/rules/reported_payment_rules.h"

using namespace reported_payment_rules;

Q_DECLARE_METATYPE(Verdict)

// How a reported payment settles the bill: posted with the amount taken, or refused.
class ReportedPaymentRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settle_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<double>("charged");
        QTest::addColumn<double>("bill");
        QTest::addColumn<bool>("changedSince");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<double>("posted");
        QTest::newRow("paid exactly") << 195400.0 << true << false << 195400.0 << 195400.0 << false << Verdict::post
                                      << 195400.0;
        QTest::newRow("paid more") << 200000.0 << true << false << 195400.0 << 195400.0 << false << Verdict::post
                                   << 200000.0;
        QTest::newRow("paid less and confirmed")
            << 190000.0 << true << true << 195400.0 << 195400.0 << false << Verdict::post << 190000.0;
        QTest::newRow("paid less unconfirmed")
            << 190000.0 << true << false << 195400.0 << 195400.0 << false << Verdict::notCovered << 0.0;
        QTest::newRow("short by a fraction")
            << 195399.5 << true << false << 195400.0 << 195400.0 << false << Verdict::notCovered << 0.0;
        QTest::newRow("unreadable and confirmed")
            << 0.0 << false << true << 195400.0 << 195400.0 << false << Verdict::post << 195400.0;
        QTest::newRow("unreadable unconfirmed")
            << 0.0 << false << false << 195400.0 << 195400.0 << false << Verdict::notCovered << 0.0;
        QTest::newRow("lines or inputs changed, same total")
            << 195400.0 << true << false << 195400.0 << 195400.0 << true << Verdict::billChanged << 0.0;
        QTest::newRow("bill lower than charged")
            << 195400.0 << true << false << 195400.0 << 176100.0 << false << Verdict::billChanged << 0.0;
        QTest::newRow("bill higher than charged, confirmed")
            << 195400.0 << true << true << 195400.0 << 210000.0 << false << Verdict::billChanged << 0.0;
    }
    void settle() {
        QFETCH(double, amount);
        QFETCH(bool, readable);
        QFETCH(bool, confirmed);
        QFETCH(double, charged);
        QFETCH(double, bill);
        QFETCH(bool, changedSince);
        QFETCH(Verdict, verdict);
        QFETCH(double, posted);
        const Settlement settled = reported_payment_rules::settle(
            {.amount = readable ? std::optional(amount) : std::nullopt, .confirmed = confirmed}, charged, bill,
            changedSince);
        QCOMPARE(settled.verdict, verdict);
        if (verdict == Verdict::post)
            QCOMPARE(settled.amount, posted);
        // The wait page's "paid": a readable amount that covers the bill it shows, without the cashier.
        QCOMPARE(coversBill(readable ? std::optional(amount) : std::nullopt, bill), readable && amount >= bill);
    }

    void theLinesOfABillDoNotDependOnTheirOrder() {
        ProductCheckoutModel pho{.id = 101, .quantity = 2};
        ProductCheckoutModel coffee{.id = 301, .quantity = 2};
        QCOMPARE(billLinesOf({pho, coffee}), billLinesOf({coffee, pho}));
        ProductCheckoutModel onePho = pho;
        onePho.quantity = 1;
        QVERIFY(billLinesOf({pho, coffee}) != billLinesOf({onePho, coffee}));
        // Marks for a cancellation not yet sent are not the bill's.
        ProductCheckoutModel marked = pho;
        marked.quantityCancel = -1;
        QCOMPARE(billLinesOf({pho, coffee}), billLinesOf({marked, coffee}));
    }

    // Charged two phở and two coffees: only a cancellation of exactly what was added since is let through.
    void onlyTheUnitsAddedSinceTheChargeAreCancelled_data() {
        QTest::addColumn<qint64>("phoNow");
        QTest::addColumn<qint64>("teaNow");
        QTest::addColumn<qint64>("phoCancelled");
        QTest::addColumn<qint64>("teaCancelled");
        QTest::addColumn<bool>("letThrough");
        QTest::newRow("the added phở") << qint64(3) << qint64(0) << qint64(1) << qint64(0) << true;
        QTest::newRow("a new dish") << qint64(2) << qint64(1) << qint64(0) << qint64(1) << true;
        QTest::newRow("both added") << qint64(3) << qint64(1) << qint64(1) << qint64(1) << true;
        QTest::newRow("more than added") << qint64(3) << qint64(0) << qint64(2) << qint64(0) << false;
        QTest::newRow("part of what was added") << qint64(3) << qint64(1) << qint64(1) << qint64(0) << false;
        QTest::newRow("a charged unit") << qint64(2) << qint64(0) << qint64(1) << qint64(0) << false;
        QTest::newRow("nothing added") << qint64(2) << qint64(0) << qint64(0) << qint64(0) << false;
        QTest::newRow("a charged dish went") << qint64(1) << qint64(1) << qint64(0) << qint64(1) << false;
    }
    void onlyTheUnitsAddedSinceTheChargeAreCancelled() {
        QFETCH(qint64, phoNow);
        QFETCH(qint64, teaNow);
        QFETCH(qint64, phoCancelled);
        QFETCH(qint64, teaCancelled);
        QFETCH(bool, letThrough);
        const QString charged = billLinesOf(
            {ProductCheckoutModel{.id = 101, .quantity = 2}, ProductCheckoutModel{.id = 301, .quantity = 2}});
        QList<ProductCheckoutModel> now{ProductCheckoutModel{.id = 101, .quantity = phoNow},
                                        ProductCheckoutModel{.id = 301, .quantity = 2}};
        if (teaNow > 0)
            now << ProductCheckoutModel{.id = 402, .quantity = teaNow};
        QList<ProductCheckoutModel> cancelled;
        if (phoCancelled > 0)
            cancelled << ProductCheckoutModel{.id = 101, .quantity = phoNow, .quantityCancel = -phoCancelled};
        if (teaCancelled > 0)
            cancelled << ProductCheckoutModel{.id = 402, .quantity = teaNow, .quantityCancel = -teaCancelled};
        QCOMPARE(cancelsOnlyAdded(charged, now, cancelled), letThrough);
        // Nothing charged (a record of an earlier version): nothing is let through.
        QVERIFY(!cancelsOnlyAdded(QString(), now, cancelled));
    }
};

ZANTHOR_TEST(ReportedPaymentRulesTest)
#include "tst_reported_payment_rules.moc"
