/*
 * Pins down when a reported payment is posted or held, and which dishes added after the charge may
 * be cancelled. Bills are compared as text such as "101x1;301x2", dish id and units, which
 * billLinesOf writes and unitsOfText reads. compareUnits sets the charged text against the lines
 * read now and tells the units still to cancel and those whose cancellation has yet to show.
 * settle takes these two sets before it looks at the money, and cancelsOnlyAdded has to let
 * through just the units offered for cancelling.
 */
#include "support/test_registry.h"

#include "core/rules/reported_payment_rules.h"

using namespace reported_payment_rules;

Q_DECLARE_METATYPE(Verdict)

namespace {

// The sign of quantityCancel matters: orderLine(301, 2, 1) has one unit already cancelled and
// counts as 1, while orderLine(301, 2, -2) has two units marked for a cancellation not yet sent
// and still counts as 2.
ProductCheckoutModel orderLine(qint64 id, qint64 quantity, qint64 quantityCancel = 0) {
    return ProductCheckoutModel{.id = id, .quantity = quantity, .quantityCancel = quantityCancel};
}

// One round of the order: dish id and units per line, a cancellation line where `cancel` is set.
OrderHistory round(qint64 id, QList<std::pair<qint64, qint64>> dishes, bool cancel = false) {
    OrderHistory sent{.id = id};
    // `cancel` goes onto every line, so a round built here is either an order or a cancellation,
    // not a mix of both.
    for (const auto& [dish, units] : dishes)
        sent.products << ProductHistory{.itemId = dish, .quantity = units, .cancel = cancel};
    return sent;
}

// The dishes that differ, "id:charged>now" joined by ";".
QString changesText(const QList<LineChange>& changes) {
    // Follows the order of the list it is given, so the rows also pin the order in which the
    // changes are told.
    QStringList texts;
    for (const LineChange& change : changes)
        texts << QStringLiteral("%1:%2>%3").arg(change.id).arg(change.charged).arg(change.now);
    return texts.join(QLatin1Char(';'));
}

} // namespace

// How a reported payment settles the bill (posted with the amount taken, or held for the units added since), and
// how the bill read back is counted against the one charged.
class ReportedPaymentRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // charged is the bill when the payment was reported, bill the one read back now. amount counts
    // only where readable is true; elsewhere settle is given no amount, and the 0.0 just fills the
    // column. In the same way posted is compared only where the verdict is post.
    void settle_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<double>("charged");
        QTest::addColumn<double>("bill");
        QTest::addColumn<QString>("toCancel");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<double>("posted");
        const QString none;
        QTest::newRow("paid exactly") << 195400.0 << true << false << 195400.0 << 195400.0 << none << none
                                      << Verdict::post << 195400.0;
        // The 200000 taken is posted in full, not cut down to the 195400 charged.
        QTest::newRow("paid more") << 200000.0 << true << false << 195400.0 << 195400.0 << none << none << Verdict::post
                                   << 200000.0;
        // Confirming lets a short amount through, and what is posted is the 190000 taken, not the
        // 195400 of the bill.
        QTest::newRow("paid less and confirmed")
            << 190000.0 << true << true << 195400.0 << 195400.0 << none << none << Verdict::post << 190000.0;
        QTest::newRow("paid less unconfirmed")
            << 190000.0 << true << false << 195400.0 << 195400.0 << none << none << Verdict::notCovered << 0.0;
        // 195399.5 against 195400 is still short: the comparison does not round the half away.
        QTest::newRow("short by a fraction")
            << 195399.5 << true << false << 195400.0 << 195400.0 << none << none << Verdict::notCovered << 0.0;
        // With no amount to go by, a confirmed payment posts the 195400 that was charged.
        QTest::newRow("unreadable and confirmed")
            << 0.0 << false << true << 195400.0 << 195400.0 << none << none << Verdict::post << 195400.0;
        QTest::newRow("unreadable unconfirmed")
            << 0.0 << false << false << 195400.0 << 195400.0 << none << none << Verdict::notCovered << 0.0;
        QTest::newRow("bill fell below the amount after the report")
            << 195400.0 << true << false << 195400.0 << 124200.0 << none << none << Verdict::post << 195400.0;
        // Again the charged 195400 is posted, not the 124200 that the bill has fallen to.
        QTest::newRow("bill fell, unreadable and confirmed")
            << 0.0 << false << true << 195400.0 << 124200.0 << none << none << Verdict::post << 195400.0;
        // 190000 is short of the 195400 charged but covers the 124200 the bill shows now, and that
        // is enough to post it without a confirmation.
        QTest::newRow("bill fell below a short amount")
            << 190000.0 << true << false << 195400.0 << 124200.0 << none << none << Verdict::post << 190000.0;
        // The amount covers the charge, and a higher bill without an added unit does not hold it
        // back. coversBill says no for the same row, since it compares 195400 with the 210000
        // shown now.
        QTest::newRow("bill rose without a unit added")
            << 195400.0 << true << false << 195400.0 << 210000.0 << none << none << Verdict::post << 195400.0;
        QTest::newRow("units added") << 59400.0 << true << false << 59400.0 << 124200.0 << QStringLiteral("301x1")
                                     << none << Verdict::dishesAdded << 0.0;
        // Added units come before the money: 200000 covers the 124200 and is confirmed, yet the
        // payment is held.
        QTest::newRow("units added, the amount covers the bill")
            << 200000.0 << true << true << 59400.0 << 124200.0 << QStringLiteral("301x1") << none
            << Verdict::dishesAdded << 0.0;
        // The bill fell from 195400 to 152700 and the amount covers both, but one added unit is
        // enough to hold the payment; the total alone would hide it.
        QTest::newRow("units added and others gone, the bill fell")
            << 195400.0 << true << false << 195400.0 << 152700.0 << QStringLiteral("301x1") << none
            << Verdict::dishesAdded << 0.0;
        // The extra unit has its cancellation let through already, so the verdict is to wait for
        // that and not to ask for another.
        QTest::newRow("added units cancelled, the read still shows them")
            << 59400.0 << true << false << 59400.0 << 124200.0 << none << QStringLiteral("301x1")
            << Verdict::cancellationLanding << 0.0;
        // One unit is still to be cancelled while another is landing; the one to cancel decides
        // the verdict.
        QTest::newRow("added units, some of them cancelled")
            << 59400.0 << true << false << 59400.0 << 189000.0 << QStringLiteral("301x1") << QStringLiteral("301x1")
            << Verdict::dishesAdded << 0.0;
    }
    void settle() {
        QFETCH(double, amount);
        QFETCH(bool, readable);
        QFETCH(bool, confirmed);
        QFETCH(double, charged);
        QFETCH(double, bill);
        QFETCH(QString, toCancel);
        QFETCH(QString, landing);
        QFETCH(Verdict, verdict);
        QFETCH(double, posted);
        const BillUnits units{.toCancel = unitsOfText(toCancel), .landing = unitsOfText(landing)};
        // The namespace is spelled out because inside this class plain settle would name the test
        // method.
        const Settlement settled = reported_payment_rules::settle(
            {.amount = readable ? std::optional(amount) : std::nullopt, .confirmed = confirmed}, charged, bill, units);
        QCOMPARE(settled.verdict, verdict);
        if (verdict == Verdict::post)
            QCOMPARE(settled.amount, posted);
        // The wait page's "paid": a readable amount that covers the bill it shows, without the cashier.
        QCOMPARE(coversBill(readable ? std::optional(amount) : std::nullopt, bill), readable && amount >= bill);
    }

    // The units a bill holds, however the back end shows a cancellation; a dish below one unit is no line.
    void theUnitsOfABillAreCountedOneWay_data() {
        QTest::addColumn<QList<ProductCheckoutModel>>("lines");
        QTest::addColumn<QString>("units");
        QTest::newRow("as ordered") << QList{orderLine(101, 1), orderLine(301, 2)} << QStringLiteral("101x1;301x2");
        QTest::newRow("a cancelled line kept at 0")
            << QList{orderLine(101, 1), orderLine(301, 0)} << QStringLiteral("101x1");
        QTest::newRow("a cancelled line removed") << QList{orderLine(101, 1)} << QStringLiteral("101x1");
        // Two units less the one told cancelled leave 301x1.
        QTest::newRow("cancelled units told in quantity_cancel")
            << QList{orderLine(101, 1), orderLine(301, 2, 1)} << QStringLiteral("101x1;301x1");
        QTest::newRow("every unit told cancelled in quantity_cancel")
            << QList{orderLine(101, 1), orderLine(301, 1, 1)} << QStringLiteral("101x1");
        // A negative quantity_cancel takes nothing off: the units are still on the bill until the
        // cancellation has gone through, so 2 stay 2.
        QTest::newRow("units marked for a cancellation not sent")
            << QList{orderLine(101, 1), orderLine(301, 2, -2)} << QStringLiteral("101x1;301x2");
        // The two lines of 301 are added up, and the text goes by dish id, not by the order of the
        // lines.
        QTest::newRow("one dish on two lines")
            << QList{orderLine(301, 1), orderLine(101, 1), orderLine(301, 1)} << QStringLiteral("101x1;301x2");
        QTest::newRow("no line") << QList<ProductCheckoutModel>{} << QString();
    }
    void theUnitsOfABillAreCountedOneWay() {
        QFETCH(QList<ProductCheckoutModel>, lines);
        QFETCH(QString, units);
        QCOMPARE(billLinesOf(lines), units);
        // Both ways of writing the text have to agree, since a text kept with a payment is later
        // set against units counted afresh.
        QCOMPARE(unitsText(billedUnits(lines)), units);
        // Kept and read back, the text is the same units.
        QCOMPARE(unitsOfText(billLinesOf(lines)), billedUnits(lines));
        // The same lines in reverse order give the same text, so a bill listed in another order
        // does not look changed.
        std::reverse(lines.begin(), lines.end());
        QCOMPARE(billLinesOf(lines), units);
    }

    // What an earlier version kept as the lines charged reads as the units they ordered; a line it kept at 0 is none.
    void theLinesKeptByAnEarlierVersionRead_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("units");
        QTest::newRow("two dishes") << QStringLiteral("101x2-0;301x2-0") << QStringLiteral("101x2;301x2");
        // The number after the dash is not taken off: 101x3-1 reads as three units, not two.
        QTest::newRow("promotion units") << QStringLiteral("101x3-1") << QStringLiteral("101x3");
        QTest::newRow("a line at 0") << QStringLiteral("101x1-0;301x0-0") << QStringLiteral("101x1");
        QTest::newRow("a bill without a line") << QString() << QString();
    }
    void theLinesKeptByAnEarlierVersionRead() {
        QFETCH(QString, kept);
        QFETCH(QString, units);
        // Writing the units out again turns the dashed form into the one billLinesOf writes, so
        // both forms can be compared with the same bill.
        QCOMPARE(unitsText(unitsOfText(kept)), units);
    }

    // The bill read back against the one charged: what differs, the units added since the report that are to be
    // cancelled, and those a cancellation let through took off that the read still shows. Charged: one phở and two
    // coffees.
    void theBillReadBackIsComparedByUnits_data() {
        // cancelledThrough names the units whose cancellation was let through, whether or not the
        // bill shows it yet. changes sets the bill now against the charge alone, while toCancel
        // and landing share out what each dish has above its charge.
        QTest::addColumn<QString>("charged");
        QTest::addColumn<QString>("cancelledThrough");
        QTest::addColumn<QList<ProductCheckoutModel>>("now");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("toCancel");
        QTest::addColumn<QString>("landing");
        const QString charged = billLinesOf({orderLine(101, 1), orderLine(301, 2)});
        // The same units as `charged`, in the dashed form, so the rows that use it must come out
        // as they would with `charged`.
        const QString earlier = QStringLiteral("101x1-0;301x2-0");
        const QString none;
        const QString teaThrough = QStringLiteral("402x1");
        QTest::newRow("as charged") << charged << none << QList{orderLine(101, 1), orderLine(301, 2)} << none << none
                                    << none;
        QTest::newRow("a dish added") << charged << none
                                      << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 1)}
                                      << QStringLiteral("402:0>1") << QStringLiteral("402x1") << none;
        // Just the units above the charge count: 101 went from 1 to 3, so two are to be cancelled
        // and the charged one stays.
        QTest::newRow("units of a charged dish added") << charged << none << QList{orderLine(101, 3), orderLine(301, 2)}
                                                       << QStringLiteral("101:1>3") << QStringLiteral("101x2") << none;
        // With tea back at 0 nothing is left above the charge, so the unit let through counts
        // neither as landing nor as one to cancel.
        QTest::newRow("added, cancelled, the line kept at 0")
            << charged << teaThrough << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 0)} << none << none
            << none;
        QTest::newRow("added, cancelled, the line removed")
            << charged << teaThrough << QList{orderLine(101, 1), orderLine(301, 2)} << none << none << none;
        QTest::newRow("added, cancelled, told in quantity_cancel")
            << charged << teaThrough << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 1, 1)} << none
            << none << none;
        // One tea is above the charge and one was let through, so it is landing and nothing is
        // left to cancel; changes tells it all the same.
        QTest::newRow("added, cancelled, not applied yet")
            << charged << teaThrough << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 1)}
            << QStringLiteral("402:0>1") << none << QStringLiteral("402x1");
        // Two teas are above the charge and one was let through: one is landing, and 2 - 1 = 1 is
        // still to be cancelled.
        QTest::newRow("added twice, cancelled once, not applied yet")
            << charged << teaThrough << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 2)}
            << QStringLiteral("402:0>2") << QStringLiteral("402x1") << QStringLiteral("402x1");
        // A charged dish that shrinks is told as a change but gives no units to cancel and none
        // that are landing.
        QTest::newRow("cancelled elsewhere, the line kept at 0")
            << charged << none << QList{orderLine(101, 0), orderLine(301, 2)} << QStringLiteral("101:1>0") << none
            << none;
        QTest::newRow("cancelled elsewhere, told in quantity_cancel")
            << charged << none << QList{orderLine(101, 1), orderLine(301, 2, 1)} << QStringLiteral("301:2>1") << none
            << none;
        // The coffee that went does not make up for the tea that came: each dish is counted by
        // itself, so the tea is still to be cancelled.
        QTest::newRow("one dish cancelled elsewhere, another added")
            << charged << none << QList{orderLine(101, 1), orderLine(301, 1), orderLine(402, 1)}
            << QStringLiteral("301:2>1;402:0>1") << QStringLiteral("402x1") << none;
        QTest::newRow("charged by an earlier version, added, cancelled, the line kept at 0")
            << earlier << teaThrough << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 0)} << none << none
            << none;
        QTest::newRow("charged by an earlier version, a dish added")
            << earlier << none << QList{orderLine(101, 1), orderLine(301, 2), orderLine(402, 1)}
            << QStringLiteral("402:0>1") << QStringLiteral("402x1") << none;
        QTest::newRow("charged without a line, a dish added")
            << QString() << none << QList{orderLine(101, 2)} << QStringLiteral("101:0>2") << QStringLiteral("101x2")
            << none;
    }
    void theBillReadBackIsComparedByUnits() {
        QFETCH(QString, charged);
        QFETCH(QString, cancelledThrough);
        QFETCH(QList<ProductCheckoutModel>, now);
        QFETCH(QString, changes);
        QFETCH(QString, toCancel);
        QFETCH(QString, landing);
        // No rounds are passed here, so how many units are landing rests on cancelledThrough and
        // the bill alone.
        const BillUnits units = compareUnits(charged, cancelledThrough, now);
        QCOMPARE(changesText(units.changes), changes);
        QCOMPARE(unitsText(units.toCancel), toCancel);
        QCOMPARE(unitsText(units.landing), landing);
        // lineChanges is given just the charge and the bill now; where nothing was let through, it
        // has to tell the same changes as compareUnits.
        if (cancelledThrough.isEmpty())
            QCOMPARE(lineChanges(charged, now), units.changes);
        // The lines charged not kept (a record of an earlier version): nothing is told apart.
        QCOMPARE(compareUnits(std::nullopt, cancelledThrough, now), BillUnits{});
    }

    void theUnitsAddedSinceTheReportAreThoseOfItsLaterRounds_data() {
        QTest::addColumn<QString>("chargedRounds");
        QTest::addColumn<QList<OrderHistory>>("rounds");
        QTest::addColumn<std::optional<QString>>("added");
        // The two rounds the payment was charged for. The ids of the later rounds, 5 and 7, leave
        // gaps, so they need not follow on directly.
        const QList<OrderHistory> charged{round(1, {{101, 1}}), round(2, {{301, 2}})};
        // An empty text here is a known answer, nothing was added; nullopt in the last rows says
        // that the units cannot be told.
        QTest::newRow("no round since") << QStringLiteral("1;2") << charged << std::optional<QString>(QString());
        // Added up by dish over both rounds: tea gives 1 + 2 = 3. The phở of round 7 counts, while
        // that of round 1 does not, since round 1 was charged.
        QTest::newRow("two rounds since")
            << QStringLiteral("1;2") << charged + QList{round(5, {{402, 1}}), round(7, {{402, 2}, {101, 1}})}
            << std::optional(QStringLiteral("101x1;402x3"));
        // The cancelled unit is not subtracted either, so the answer is the two ordered and not
        // the one left. compareUnits can then set this against the bill to see how much has been
        // taken off.
        QTest::newRow("a cancellation round adds nothing")
            << QStringLiteral("1;2") << charged + QList{round(5, {{402, 2}}), round(6, {{402, 1}}, true)}
            << std::optional(QStringLiteral("402x2"));
        // Without the charged rounds there is no telling which of the three came later, so the
        // answer is unknown and not every dish.
        QTest::newRow("rounds not kept with the payment")
            << QString() << charged + QList{round(5, {{402, 1}})} << std::optional<QString>();
        // Even the charged rounds are absent from this list, so it says nothing about later ones
        // and is not read as nothing added.
        QTest::newRow("the back end tells no round")
            << QStringLiteral("1;2") << QList<OrderHistory>{} << std::optional<QString>();
    }
    void theUnitsAddedSinceTheReportAreThoseOfItsLaterRounds() {
        QFETCH(QString, chargedRounds);
        QFETCH(QList<OrderHistory>, rounds);
        QFETCH(std::optional<QString>, added);
        // Shows that the text used in the chargedRounds column is what roundsText writes: the ids
        // of the rounds, without their dishes.
        QCOMPARE(roundsText({round(1, {{101, 1}}), round(2, {{301, 2}})}), QStringLiteral("1;2"));
        const std::optional<DishUnits> since = unitsAddedSince(chargedRounds, rounds);
        // Compared before the units, so an unknown answer cannot pass for an empty one.
        QCOMPARE(since.has_value(), added.has_value());
        if (since)
            QCOMPARE(unitsText(*since), *added);
    }

    // Charged one phở and two coffees; one tea added after the report was cancelled through the freeze. Units above
    // the charge are still landing only while the rounds since cannot account for them: once the cancellation has
    // applied, tea that another device adds is offered again, never one let through that has not applied yet.
    void theUnitsLetThroughLandOnlyWhileTheRoundsSinceLeaveThem_data() {
        // What was added since, less what the bill still shows above the charge, is what
        // cancellations have already taken off. The unit let through is landing only if that
        // number does not account for it.
        QTest::addColumn<std::optional<QString>>("addedSince");
        QTest::addColumn<qint64>("teaNow");
        QTest::addColumn<QString>("toCancel");
        QTest::addColumn<QString>("landing");
        const std::optional<QString> unknown;
        // One tea was added and one is on the bill, so nothing has been taken off and the unit let
        // through is still landing.
        QTest::newRow("not applied yet") << std::optional(QStringLiteral("402x1")) << qint64(1) << QString()
                                         << QStringLiteral("402x1");
        QTest::newRow("applied") << std::optional(QStringLiteral("402x1")) << qint64(0) << QString() << QString();
        // Three were added and one is left, so two have been taken off, and the unit let through
        // is among them. The tea on the bill is another one and is offered for cancelling.
        QTest::newRow("applied, two more added elsewhere and one cancelled")
            << std::optional(QStringLiteral("402x3")) << qint64(1) << QStringLiteral("402x1") << QString();
        // All three teas still show, so nothing has been taken off: one is landing and 3 - 1 = 2
        // are offered.
        QTest::newRow("not applied yet, two more added elsewhere")
            << std::optional(QStringLiteral("402x3")) << qint64(3) << QStringLiteral("402x2")
            << QStringLiteral("402x1");
        // With the rounds unknown the unit let through is taken to be the tea still shown. The row
        // with three added has the same bill but knows its rounds, and there the tea is offered
        // instead.
        QTest::newRow("the rounds not told") << unknown << qint64(1) << QString() << QStringLiteral("402x1");
    }
    void theUnitsLetThroughLandOnlyWhileTheRoundsSinceLeaveThem() {
        QFETCH(std::optional<QString>, addedSince);
        QFETCH(qint64, teaNow);
        QFETCH(QString, toCancel);
        QFETCH(QString, landing);
        const QString charged = billLinesOf({orderLine(101, 1), orderLine(301, 2)});
        const QString through = QStringLiteral("402x1");
        // An unknown number has to reach compareUnits as an empty optional; turned into an empty
        // set of units it would claim that nothing was added.
        const std::optional<DishUnits> since =
            addedSince ? std::optional(unitsOfText(*addedSince)) : std::optional<DishUnits>();
        // Tea always has a line here, at 0 once the cancellation has applied.
        const QList<ProductCheckoutModel> now{orderLine(101, 1), orderLine(301, 2), orderLine(402, teaNow)};
        const BillUnits units = compareUnits(charged, through, now, since);
        QCOMPARE(unitsText(units.toCancel), toCancel);
        QCOMPARE(unitsText(units.landing), landing);
        // Exactly the units offered are let through, and only while some are.
        const QList<ProductCheckoutModel> cancelled{orderLine(402, teaNow, -units.toCancel.value(402))};
        // The line carries minus the units offered, for instance -2 of 3 teas. Where nothing is
        // offered it cancels 0 units, and that is turned down as well.
        QCOMPARE(cancelsOnlyAdded(charged, through, now, cancelled, since), !toCancel.isEmpty());
    }

    // Charged two phở and two coffees: only a cancellation of exactly the units added since the charge that no
    // cancellation took off yet is let through.
    void onlyTheUnitsAddedSinceTheChargeAreCancelled_data() {
        // phoNow and teaNow are the units on the bill before the cancellation, phoCancelled and
        // teaCancelled the units it would take off. Tea was not charged, so every tea is above the
        // charge.
        QTest::addColumn<qint64>("phoNow");
        QTest::addColumn<qint64>("teaNow");
        QTest::addColumn<QString>("cancelledThrough");
        QTest::addColumn<qint64>("phoCancelled");
        QTest::addColumn<qint64>("teaCancelled");
        QTest::addColumn<bool>("letThrough");
        const QString none;
        QTest::newRow("the added phở") << qint64(3) << qint64(0) << none << qint64(1) << qint64(0) << true;
        QTest::newRow("a new dish") << qint64(2) << qint64(1) << none << qint64(0) << qint64(1) << true;
        QTest::newRow("both added") << qint64(3) << qint64(1) << none << qint64(1) << qint64(1) << true;
        // Three phở against two charged leave one to cancel; a second would take off a charged
        // unit.
        QTest::newRow("more than added") << qint64(3) << qint64(0) << none << qint64(2) << qint64(0) << false;
        // Too few is turned down like too many: with the added tea left standing, the bill would
        // still not be the charged one.
        QTest::newRow("part of what was added") << qint64(3) << qint64(1) << none << qint64(1) << qint64(0) << false;
        QTest::newRow("a charged unit") << qint64(2) << qint64(0) << none << qint64(1) << qint64(0) << false;
        QTest::newRow("nothing added") << qint64(2) << qint64(0) << none << qint64(0) << qint64(0) << false;
        // Phở at one is below its charge and has nothing to cancel, which does not stand in the
        // way of cancelling the tea.
        QTest::newRow("a charged dish went, a new one came")
            << qint64(1) << qint64(1) << none << qint64(0) << qint64(1) << true;
        // The phở that is left was charged, so asking for it turns down the whole cancellation,
        // including the tea that would pass alone.
        QTest::newRow("a charged dish went, a charged unit of it")
            << qint64(1) << qint64(1) << none << qint64(1) << qint64(1) << false;
        // The one tea on the bill is the one let through before, so 1 - 1 = 0 remain and asking
        // for it again is turned down.
        QTest::newRow("already cancelled, not applied yet")
            << qint64(2) << qint64(1) << QStringLiteral("402x1") << qint64(0) << qint64(1) << false;
        // Two teas less the one let through leave one, which is exactly what is asked for.
        QTest::newRow("the rest of what was added")
            << qint64(2) << qint64(2) << QStringLiteral("402x1") << qint64(0) << qint64(1) << true;
        // Asking for both teas would cancel the unit already let through a second time.
        QTest::newRow("what was added, once more")
            << qint64(2) << qint64(2) << QStringLiteral("402x1") << qint64(0) << qint64(2) << false;
    }
    void onlyTheUnitsAddedSinceTheChargeAreCancelled() {
        QFETCH(qint64, phoNow);
        QFETCH(qint64, teaNow);
        QFETCH(QString, cancelledThrough);
        QFETCH(qint64, phoCancelled);
        QFETCH(qint64, teaCancelled);
        QFETCH(bool, letThrough);
        const QString charged = billLinesOf({orderLine(101, 2), orderLine(301, 2)});
        QList<ProductCheckoutModel> now{orderLine(101, phoNow), orderLine(301, 2)};
        // Without tea the bill has no line for it at all, unlike a line kept at 0.
        if (teaNow > 0)
            now << orderLine(402, teaNow);
        QList<ProductCheckoutModel> cancelled;
        // A cancelled line keeps the quantity on the bill and gives the units to take off as a
        // negative quantityCancel. A dish with none to cancel is left out, so the "nothing added"
        // row passes an empty list.
        if (phoCancelled > 0)
            cancelled << orderLine(101, phoNow, -phoCancelled);
        if (teaCancelled > 0)
            cancelled << orderLine(402, teaNow, -teaCancelled);
        QCOMPARE(cancelsOnlyAdded(charged, cancelledThrough, now, cancelled), letThrough);
        // The lines charged not kept (a record of an earlier version): nothing is let through.
        QVERIFY(!cancelsOnlyAdded(std::nullopt, cancelledThrough, now, cancelled));
    }

    // A bill charged without a line is not a record that kept no lines: every dish on it now was added since, and
    // their cancellation, all of it and only it, makes it the charged bill again.
    void aBillChargedWithoutALineHadEveryDishAddedSince_data() {
        QTest::addColumn<bool>("linesKept");
        QTest::addColumn<qint64>("phoCancelled");
        QTest::addColumn<bool>("letThrough");
        // Two phở now against none charged: cancelling both is let through, cancelling one is not.
        QTest::newRow("all that was added") << true << qint64(2) << true;
        QTest::newRow("part of what was added") << true << qint64(1) << false;
        QTest::newRow("lines not kept") << false << qint64(2) << false;
    }
    void aBillChargedWithoutALineHadEveryDishAddedSince() {
        QFETCH(bool, linesKept);
        QFETCH(qint64, phoCancelled);
        QFETCH(bool, letThrough);
        // A kept bill without lines is an optional that holds a text, while nullopt says that no
        // lines were kept. The expected results below rest on that difference.
        const std::optional<QString> charged = linesKept ? std::optional(billLinesOf({})) : std::nullopt;
        const QList<ProductCheckoutModel> now{orderLine(101, 2)};
        const QList<LineChange> added{LineChange{.id = 101, .charged = 0, .now = 2}};
        // With the lines kept, dish 101 is told as going from 0 to 2; without them no change is
        // told, although the bill now is the same.
        QCOMPARE(lineChanges(charged, now), linesKept ? added : QList<LineChange>{});
        QCOMPARE(cancelsOnlyAdded(charged, {}, now, {orderLine(101, 2, -phoCancelled)}), letThrough);
    }
};

ZANTHOR_TEST(ReportedPaymentRulesTest)
#include "tst_reported_payment_rules.moc"
