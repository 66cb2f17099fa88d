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
        // The lines charged not kept (a record of an earlier version): nothing is let through.
        QVERIFY(!cancelsOnlyAdded(std::nullopt, now, cancelled));
    }

    // A bill charged without a line is not a record that kept no lines: every dish on it now was added since, and
    // their cancellation, all of it and only it, makes it the charged bill again.
    void aBillChargedWithoutALineHadEveryDishAddedSince_data() {
        QTest::addColumn<bool>("linesKept");
        QTest::addColumn<qint64>("phoCancelled");
        QTest::addColumn<bool>("letThrough");
        QTest::newRow("all that was added") << true << qint64(2) << true;
        QTest::newRow("part of what was added") << true << qint64(1) << false;
        QTest::newRow("lines not kept") << false << qint64(2) << false;
    }
    void aBillChargedWithoutALineHadEveryDishAddedSince() {
        QFETCH(bool, linesKept);
        QFETCH(qint64, phoCancelled);
        QFETCH(bool, letThrough);
        const std::optional<QString> charged = linesKept ? std::optional(billLinesOf({})) : std::nullopt;
        const QList<ProductCheckoutModel> now{ProductCheckoutModel{.id = 101, .quantity = 2}};
        const QList<LineChange> added{LineChange{.id = 101, .charged = 0, .now = 2}};
        QCOMPARE(lineChanges(charged, now), linesKept ? added : QList<LineChange>{});
        QCOMPARE(cancelsOnlyAdded(charged, now,
                                  {ProductCheckoutModel{.id = 101, .quantity = 2, .quantityCancel = -phoCancelled}}),
                 letThrough);
    }
};

ZANTHOR_TEST(ReportedPaymentRulesTest)
#include "tst_reported_payment_rules.moc"
