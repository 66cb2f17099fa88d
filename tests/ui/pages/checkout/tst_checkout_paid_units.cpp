#include "checkout_page_fixture.h"
#include "live_checkout.h"
#include "support/test_registry.h"

#include "core/changes/pending_record.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/pages/payment_gateway/payment_result_message.h"

#include <QAbstractButton>
#include <QLabel>

using namespace zanthor::test;

Q_DECLARE_METATYPE(restaurant::Options)

namespace {

// A bowl of phở (dish 101) and a coffee (dish 301) with their taxes, as the sample restaurant bills them.
constexpr double kPhoBilled = 70200;
constexpr double kCoffeeBilled = 27500;

// The texts of the labels of the dialogs shown, the top one first, one a line.
QString shownDialogTexts(const WindowFixture& app) {
    QList<QDialog*> dialogs = app.window()->findChildren<QDialog*>();
    if (QDialog* top = app.topDialog())
        dialogs.prepend(top);
    QStringList texts;
    for (const QDialog* dialog : dialogs)
        if (dialog->isVisible())
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible())
                    texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// After the guest paid, another device changes the order: it adds a coffee, cancels a phở, or both. Whatever way the
// back end shows a cancelled line (kept at 0, removed, told in quantity_cancel) and whether it applies a cancellation
// at once or a moment later, the paid order ends in at most one cancellation, of the coffee added, and exactly one
// bill, posted with the amount the guest paid; what the guest is owed where the bill fell is named.
class CheckoutPaidUnitsTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;
    std::unique_ptr<LiveCheckout> m_restaurant;

    // "Continue" to the payment dialog, then "Complete payment" in it.
    void completePayment() {
        const qsizetype before = f.payments.size();
        f.settleDialogs();
        f.clickOnPage(QStringLiteral("payButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.payments.size(), before + 1);
        f.settleDialogs();
        f.payments.last()(f.checkout()->bill().orderLineItems);
    }

    // Closes the dialog that tells why nothing was posted.
    void closeTold() {
        for (const char* name : {"errorDialogClose", "messageDialogButton", "confirmCancelButton"}) {
            if (auto* button = f.app->inDialog<QAbstractButton>(QString::fromLatin1(name))) {
                QTest::mouseClick(button, Qt::LeftButton);
                f.settleDialogs();
                return;
            }
        }
        QFAIL("No dialog to close");
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }
    void init() {
        f.init();
        m_restaurant = std::make_unique<LiveCheckout>(f.fx.backend());
    }
    void cleanup() {
        // The store outlives the rows: a record of this row's order would hold back the next row's.
        writePendingRecords(
            pendingRecordRemoval(QStringLiteral("bill"), QStringLiteral("15"), {}, PendingScope::server));
        writePendingRecords(pendingRecordRemoval(QStringLiteral("dish cancellation"), QStringLiteral("15"), {}));
        f.cleanup();
        m_restaurant.reset();
    }

    void aPaidOrderChangedElsewhereEndsInOnePost_data() {
        QTest::addColumn<restaurant::Options>("options");
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("language");
        using Options = restaurant::Options;
        // Cancelled units taken off "quantity", a line left at 0 kept or removed.
        Options keptAtZero = checkoutOptions();
        keptAtZero.cancelledUnits = Options::CancelledUnits::lowered;
        Options removed = keptAtZero;
        removed.cancelledLine = Options::CancelledLine::removed;
        Options late = keptAtZero;
        late.late.changes = {restaurant::Change::cancellation};
        const struct {
            const char* name;
            Options options;
        } backEnds[] = {{"line kept at 0", keptAtZero},
                        {"line removed", removed},
                        {"told in quantity_cancel", checkoutOptions()},
                        {"applied late", late}};
        const struct {
            const char* name;
            bool added;
            bool cancelled;
        } changes[] = {{"dish added", true, false}, {"dish cancelled", false, true}, {"both", true, true}};
        for (const auto& backEnd : backEnds)
            for (const auto& change : changes)
                QTest::addRow("%s, %s", backEnd.name, change.name)
                    << backEnd.options << change.added << change.cancelled << false << QStringLiteral("vi");
        QTest::newRow("line kept at 0, dish added, en") << keptAtZero << true << false << false << QStringLiteral("en");
        QTest::newRow("applied late, dish added, restart before it applies")
            << late << true << false << true << QStringLiteral("vi");
    }
    void aPaidOrderChangedElsewhereEndsInOnePost() {
        QFETCH(restaurant::Options, options);
        QFETCH(bool, added);
        QFETCH(bool, cancelled);
        QFETCH(bool, restart);
        QFETCH(QString, language);
        m_restaurant->model().setOptions(options);
        const bool late = !options.late.changes.isEmpty();
        // One phở, paid; two where another device cancels one.
        const qint64 pho = cancelled ? 2 : 1;
        m_restaurant->orderUnits({{101, pho}});
        f.open(language);
        f.openCheckout();
        f.settleDialogs();
        const double charged = kPhoBilled * double(pho);
        QTRY_COMPARE(f.checkout()->state().priceDataBill.totalPriceFinal.toDouble(), charged);
        QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(charged), true);

        if (added)
            m_restaurant->addFromAnotherDevice(301, 1);
        if (cancelled)
            m_restaurant->cancellationFromAnotherDevice(QStringLiteral("Khách đổi ý"), 1);
        completePayment();
        const S& s = S::current();
        if (added) {
            // The coffee added is named and its cancellation offered; pressed, it alone goes.
            QTRY_COMPARE(f.app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))
                             ? f.app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))->text()
                             : QString(),
                         s.cancelAddedDishes());
            const double billNow = charged + kCoffeeBilled - (cancelled ? kPhoBilled : 0.0);
            const QString told = shownDialogTexts(*f.app);
            QVERIFY2(told.contains(QStringLiteral("Cà phê sữa đá 0 → 1")), qPrintable(told));
            QVERIFY2(told.contains(s.paidBillNotSent(formatBillTotal(Json(charged)), formatBillTotal(Json(billNow)))),
                     qPrintable(told));
            f.click(QStringLiteral("confirmActionButton"));
            QTRY_COMPARE(m_restaurant->cancellations(), 1);
            const Json items = Json::parse(
                parseJson(f.fx.backend().requestsTo(kCheckoutCancelPath).first().body)["items"].get<std::string>());
            QCOMPARE(items.size(), std::size_t(1));
            QCOMPARE(items[0]["menuItem_id"].get<qint64>(), qint64(301));
            QCOMPARE(items[0]["quantity"].get<qint64>(), qint64(-1));
        }
        if (late && added) {
            // The order still shows the coffee: it is not offered again; the cashier is told to check in a moment.
            const QString landing = s.paidBillCancellationLanding(s.complete_payment());
            QTRY_VERIFY2(shownDialogTexts(*f.app).contains(landing), qPrintable(shownDialogTexts(*f.app)));
            closeTold();
            if (restart) {
                f.app.reset();
                f.open(language);
                f.openCheckout();
                f.settleDialogs();
            }
            completePayment();
            QTRY_VERIFY2(shownDialogTexts(*f.app).contains(landing), qPrintable(shownDialogTexts(*f.app)));
            QVERIFY(!shownDialogTexts(*f.app).contains(s.paidBillAddedWayOn()));
            closeTold();
            QCOMPARE(m_restaurant->cancellations(), 1);
            QCOMPARE(m_restaurant->bills(), 0);
            m_restaurant->applyLateCancellations();
            completePayment();
        }

        QTRY_COMPARE(m_restaurant->bills(), 1);
        const Json& posted = m_restaurant->postedBills().first();
        QCOMPARE(posted["status_payment_completed"].get<int>(), 1);
        QCOMPARE(posted["total_payment_completed"].get<double>(), charged);
        QCOMPARE(m_restaurant->cancellations(), added ? 1 : 0);
        QTRY_VERIFY(!f.page());
        // A bill that fell below what the guest paid names both amounts once it went.
        if (cancelled) {
            const QString owed =
                s.paymentAmountDiffers(formatReportedAmount(charged), formatReportedAmount(charged - kPhoBilled));
            QTRY_VERIFY2(shownDialogTexts(*f.app).contains(owed), qPrintable(shownDialogTexts(*f.app)));
        }
        QCOMPARE(m_restaurant->bills(), 1);
    }
};

ZANTHOR_GUI_TEST(CheckoutPaidUnitsTest)
#include "tst_checkout_paid_units.moc"
