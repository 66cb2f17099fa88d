#include "checkout_page_fixture.h"
#include "live_checkout.h"
#include "support/async_test_helpers.h"
#include "support/shown_text.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_record.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_dialog.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"

#include <QComboBox>

#include <algorithm>

using namespace zanthor::test;

namespace {

const QString kGatewayPath = QStringLiteral("/v1/get-payment-gateway");
// The sample order's bill: two "Phở bò tái" (dish 101) and two coffees, without discounts.
constexpr double kSampleBill = 195400;
// What the customer policy takes off, and what the per-guest coupon takes off for each adult.
constexpr double kPolicyOff = 20000;
constexpr double kPerGuestOff = 5000;

CustomerPolicyModel regularsPolicy() {
    return recordFromJson<CustomerPolicyModel>(
        Json::parse(R"({"id":"P1","name":"Khách quen","is_type":2,"discount":[]})"));
}

// The sample restaurant whose bill follows its order: the units of dish 101, the order's customer and per-guest
// coupon, and the discounts of the last policy application. A cancellation lowers a line's units; an order of dish
// 101 alone has no line while it has no unit of it. It records each bill with the order as it stood when it came.
class FollowingBill {
public:
    struct Post {
        Json body;
        qint64 pho = 0;
        double total = 0.0;
    };

    FollowingBill(FakeBackend& backend, bool perGuestCoupon, qint64 phoOrdered = 2, bool phoAlone = false)
        : m_restaurant(backend, options()) {
        m_restaurant.orderUnits(phoAlone ? QHash<qint64, qint64>{{101, phoOrdered}}
                                         : QHash<qint64, qint64>{{101, phoOrdered}, {301, 2}});
        order().customer = {{"id", 8}, {"name", "Hà"}, {"phoneNumber", "0901234567"}};
        if (perGuestCoupon)
            order().coupons = Json::parse(R"([{"id":"G6","name":"KHACH5","is_type":6,"discount":[]}])");
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest& request) {
            return failsNow(m_failedLoads) ? unavailable() : replyOf(model().checkout(queriedOrder(request)));
        });
        backend.route("GET", kDataBillPath, [this](const RecordedRequest& request) {
            return failsNow(m_failedBills) ? unavailable() : replyOf(model().bill(queriedOrder(request)));
        });
        backend.route("POST", kPolicyPath, [this](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            const Json policies = Json::parse(body["list_customer_policy"].get<std::string>());
            const Json coupons = Json::parse(body["list_coupon"].get<std::string>());
            double discount = policies.empty() ? 0.0 : kPolicyOff;
            for (const Json& coupon : coupons) {
                if (coupon.value("is_type", 0) == 6)
                    discount += kPerGuestOff * body["numberOfAdults"].get<double>();
            }
            order().vouchers = Json::array({{{"name", "Ưu đãi"}, {"total", discount}, {"is_type", 1}}});
            const Json reply = {
                {"data", {{"status", 1}, {"data", order().vouchers}, {"dataCreateVouchers", Json::array()}}}};
            return FakeReply{.body = QByteArray::fromStdString(reply.dump())};
        });
        backend.route("POST", kBillPath, [this](const RecordedRequest& request) {
            posts << Post{.body = parseJson(request.body), .pho = pho(), .total = total()};
            return replyOf(model().postBill(LiveCheckout::kOrder));
        });
    }

    // The bill's amount to pay now.
    double total() { return model().billTotal(order()); }
    // The units of dish 101 on the bill now.
    qint64 pho() const { return m_restaurant.billedUnitsOf(101); }
    // Another device adds a phở, or cancels one.
    void addPho() { m_restaurant.addFromAnotherDevice(101, 1); }
    void cancelPho() { m_restaurant.cancellationFromAnotherDevice(QStringLiteral("Khách đổi món"), 1); }
    void failNextLoad() { m_failedLoads = 1; }
    void failNextBill() { m_failedBills = 1; }

    QList<Post> posts;

private:
    static restaurant::Options options() {
        restaurant::Options options = checkoutOptions();
        options.cancelledUnits = restaurant::Options::CancelledUnits::lowered;
        options.cancelledLine = restaurant::Options::CancelledLine::removed;
        return options;
    }
    static bool failsNow(int& failures) { return failures-- > 0; }
    static FakeReply unavailable() { return FakeReply{.status = 503, .body = R"({"message":"Bảo trì"})"}; }

    restaurant::Restaurant& model() { return m_restaurant.model(); }
    restaurant::Order& order() { return *model().order(LiveCheckout::kOrder); }

    LiveCheckout m_restaurant;
    int m_failedLoads = 0;
    int m_failedBills = 0;
};

// The labels of the buttons that the checkout and its payment dialog show: a text that names one names a button.
QStringList checkoutButtonLabels() {
    const S& s = S::current();
    return {s.close(),      s.complete_payment(),        s.continue_text(), s.cancelAddedDishes(),
            s.paymentNow(), s.paidOrderUnreadablePaid(), s.come_back(),     s.create_bill_payment()};
}

// The labels of the buttons shown on the widget.
QStringList shownButtons(const QWidget* root) {
    QStringList labels;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible())
            labels << button->text();
    return labels;
}

} // namespace

// After the payment server reported the guest's payment, whatever happens to the checkout (an input, a reopening, a
// restart, the page's Retry, a kept record that does not read, a dish another device adds, "already paid"), the
// bill never changes silently, the one bill posted is the back end's order at the post, and the guest never pays
// twice; every case ends with a way to post.
class CheckoutPaidBillTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;

    // "Continue" to the payment dialog, which records its payment operation (or opens for real).
    void continueToPayment() {
        f.clickOnPage(QStringLiteral("payButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.click(QStringLiteral("confirmActionButton"));
    }

    // The checkout page of the order, as a load leaves it.
    void reopen() {
        const std::shared_ptr<CheckoutNotifier> before = f.checkout();
        f.app->navigator()->pop();
        QTRY_VERIFY(!f.page());
        QTRY_VERIFY(before->isDisposed());
        f.openCheckout();
        QVERIFY(f.checkout() != before);
    }

    // The payment server answers a gateway request with "already paid"; the cashier confirms the bill's total.
    void alreadyPaid() {
        QTRY_VERIFY(f.app->topAs<PaymentQRCodeDialog>());
        const std::shared_ptr<PaymentQRCodeNotifier> payment = f.app->container().read(paymentQrCodeProvider);
        QTRY_COMPARE(payment->state().paymentMethodState, PageStateInitializeCommon::success);
        f.fx.backend().routeJson("GET", kGatewayPath, R"({"status":407,"message":"Đơn bàn đã được thanh toán"})");
        f.fx.backend().routeJson("GET", QStringLiteral("/v1/get-invoice-information"), R"({"status":200,"data":{}})");
        auto* select = f.app->topDialog()->findChild<QAbstractButton*>(QStringLiteral("selectPaymentMethodButton"));
        QVERIFY(select);
        QTest::mouseClick(select, Qt::LeftButton);
        QTRY_VERIFY(f.dialogName() == QStringLiteral("confirmCodeDialog") ||
                    f.app->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        if (f.dialogName() == QStringLiteral("confirmCodeDialog"))
            f.enterWaiterCode();
        QTRY_VERIFY(f.app->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = f.app->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        Q_EMIT list->activated(list->findText(QStringLiteral("Cổng thanh toán trực tuyến")));
        QTRY_VERIFY(f.checkout()->getPaymentMethodSelected());
        f.click(QStringLiteral("confirmActionButton"));
        const QString total = formatBillTotal(f.checkout()->state().priceDataBill.totalPriceFinal.toJson());
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")), S::current().alreadyPaidAsk(total));
        QVERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmCancelButton")));
        QVERIFY(!f.checkout()->billFrozen());
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(f.checkout()->billFrozen());
        QTRY_VERIFY(f.app->topAs<PaymentQRCodeDialog>());
    }

    // The page's note on its frozen bill.
    QString frozenNote() const {
        auto* note = f.page() ? f.page()->findChild<QLabel*>(QStringLiteral("checkoutFrozenNote")) : nullptr;
        return note && note->isVisible() ? note->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // The notes a paid order's page shows name the buttons that the page shows, with their words, and those of a later
    // step only after the page's button that leads there.
    void thePaidPageNamesItsOwnButtons_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("dishAdded");
        for (const char* language : {"vi", "en"}) {
            for (const char* tab : {"checkoutInvoiceTab", "checkoutEndowTab"}) {
                QTest::addRow("%s, %s, as charged", language, tab)
                    << QString::fromLatin1(language) << QString::fromLatin1(tab) << false;
                QTest::addRow("%s, %s, a dish added on another device", language, tab)
                    << QString::fromLatin1(language) << QString::fromLatin1(tab) << true;
            }
        }
    }
    void thePaidPageNamesItsOwnButtons() {
        QFETCH(QString, language);
        QFETCH(QString, tab);
        QFETCH(bool, dishAdded);
        FollowingBill restaurant(f.fx.backend(), false);
        f.open(language);
        f.openCheckout();
        f.settleDialogs();
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::success);
        QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(restaurant.total()), true);
        if (dishAdded) {
            restaurant.addPho();
            QVERIFY(settle(f.page()->onRefreshProductCheckout()).done);
            QTRY_VERIFY(f.checkout()->chargeDifference());
        }
        f.tapTab(tab);
        QTRY_VERIFY(f.page()->findChild<QLabel*>(QStringLiteral("checkoutFrozenNote"))->isVisible());

        const QStringList buttons = shownButtons(f.page());
        QStringList notes;
        for (const QLabel* label : f.page()->findChildren<QLabel*>())
            if (label->isVisible() && (label->objectName() == QLatin1String("checkoutFrozenNote") ||
                                       label->objectName() == QLatin1String("checkoutAdultsLocked")))
                notes << label->text();
        QVERIFY(!notes.isEmpty());
        // A button of a later step is named only after the button of this page that leads to it.
        for (const QString& note : notes) {
            qsizetype firstHere = -1;
            for (const QString& label : buttons)
                if (const qsizetype at = note.indexOf(label); !label.isEmpty() && at >= 0)
                    firstHere = firstHere < 0 ? at : std::min(firstHere, at);
            for (const QString& label : checkoutButtonLabels())
                QVERIFY2(!note.contains(label) || buttons.contains(label) ||
                             (firstHere >= 0 && note.indexOf(label) > firstHere),
                         qPrintable(QStringLiteral("\"%1\" in: %2\nbuttons: %3").arg(label, note, buttons.join('|'))));
        }
        f.shot(QStringLiteral("checkout_paid_notes_") + language + QLatin1Char('_') + tab +
               (dishAdded ? QStringLiteral("_dish_added") : QString()));
    }

    // A paid bill whose amounts did not load: the bill's Retry loads it again, as it was charged.
    void aPaidBillThatDidNotLoadLoadsOnRetry() {
        FollowingBill restaurant(f.fx.backend(), false);
        f.open();
        f.openCheckout();
        f.settleDialogs();
        QCOMPARE(f.checkout()->onToggleCustomerPolicy(regularsPolicy()), std::optional<QString>());
        QVERIFY(settle(f.checkout()->applyCustomerPolicy()).done);
        const double charged = restaurant.total();
        QTRY_COMPARE(f.checkout()->state().priceDataBill.totalPriceFinal.toDouble(), charged);
        QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(charged), true);

        restaurant.failNextBill();
        QVERIFY(settle(f.checkout()->loadPriceDataBill()).done);
        QCOMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::error);
        // The amounts' error, with its Retry.
        const auto shownRetry = [this]() -> QAbstractButton* {
            for (QWidget* error : f.page()->findChildren<QWidget*>(QStringLiteral("billError")))
                for (auto* retry : error->findChildren<QAbstractButton*>(QStringLiteral("appErrorSimpleRetry")))
                    if (retry->isVisible())
                        return retry;
            return nullptr;
        };
        QTRY_VERIFY(shownRetry());
        QAbstractButton* retry = shownRetry();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::success);
        QCOMPARE(f.checkout()->state().priceDataBill.totalPriceFinal.toDouble(), charged);
        QVERIFY(f.checkout()->billFrozen());
        QVERIFY(restaurant.posts.isEmpty());
    }

    // The added phở is cancelled on another device while "Cancel added dishes" is offered: the press cancels nothing
    // and says so in a notice (no error title, no error ticket), and the next press posts the bill charged.
    void anOfferOvertakenElsewhereIsANotice() {
        FollowingBill restaurant(f.fx.backend(), false);
        f.open();
        f.openCheckout();
        f.settleDialogs();
        const double charged = restaurant.total();
        QTRY_COMPARE(f.checkout()->state().priceDataBill.totalPriceFinal.toDouble(), charged);
        QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(charged), true);
        restaurant.addPho();
        continueToPayment();
        QTRY_COMPARE(f.payments.size(), 1);
        f.settleDialogs();
        const std::shared_ptr<CheckoutNotifier> paying = f.checkout();
        f.payments.first()(paying->bill().orderLineItems);
        QTRY_VERIFY(f.app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton")));
        QCOMPARE(f.app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))->text(),
                 S::current().cancelAddedDishes());

        restaurant.cancelPho();
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("messageDialog"));
        QCOMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), paying->getMessageError());
        QVERIFY(restaurant.posts.isEmpty());
        f.click(QStringLiteral("messageDialogButton"));

        f.payments.first()(paying->bill().orderLineItems);
        QTRY_COMPARE(restaurant.posts.size(), 1);
        QCOMPARE(restaurant.posts.first().body["total_payment_completed"].get<double>(), charged);
        QCOMPARE(restaurant.posts.first().pho, qint64(2));
    }

    void aReportedPaymentPostsTheBillCharged_data() {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("language");
        for (const char* after :
             {"checkout input", "reopen", "restart", "page retry", "unreadable record", "another device adds a dish",
              "another device adds a dish, the page loads it",
              "another device adds a dish to a bill without a line, the page loads it", "already paid"})
            QTest::newRow(after) << QString::fromLatin1(after) << QStringLiteral("vi");
        // What the page and its dialogs tell, in a language whose texts are longer.
        for (const char* after : {"unreadable record", "another device adds a dish"})
            QTest::addRow("%s, en", after) << QString::fromLatin1(after) << QStringLiteral("en");
    }
    void aReportedPaymentPostsTheBillCharged() {
        QFETCH(QString, after);
        QFETCH(QString, language);
        const QString shotSuffix = (language == QLatin1String("vi") ? QString() : QLatin1Char('_') + language) +
                                   (after.contains(QLatin1String("without a line")) ? QStringLiteral("_no_line")
                                    : after.endsWith(QLatin1String("loads it"))     ? QStringLiteral("_loaded")
                                                                                    : QString());
        const bool dishAdded = after.startsWith(QLatin1String("another device adds a dish"));
        const bool perGuest = after == QLatin1String("checkout input");
        // Charged when the order had no line yet.
        const bool noLine = after.contains(QLatin1String("without a line"));
        const qint64 phoCharged = noLine ? 0 : 2;
        FollowingBill restaurant(f.fx.backend(), perGuest, phoCharged, noLine);
        f.realPaymentDialog = after == QLatin1String("already paid");
        f.open(language);
        f.openCheckout();
        f.settleDialogs();

        // The cashier's inputs before the payment: guests with a per-guest coupon, or the customer's policy.
        if (perGuest) {
            QCOMPARE(f.checkout()->changeNumberOfPeople(3, std::nullopt), std::optional<QString>());
            QVERIFY(settle(f.checkout()->refreshBill()).done);
        } else if (!noLine) {
            QCOMPARE(f.checkout()->onToggleCustomerPolicy(regularsPolicy()), std::optional<QString>());
            QVERIFY(settle(f.checkout()->applyCustomerPolicy()).done);
        }
        const double charged = restaurant.total();
        QVERIFY(charged < kSampleBill);
        QTRY_COMPARE(f.checkout()->state().priceDataBill.totalPriceFinal.toDouble(), charged);

        // The payment server reports the payment.
        if (after == QLatin1String("already paid")) {
            continueToPayment();
            alreadyPaid();
        } else {
            QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
            f.checkout()->updatePaymentGatewayInfo(JsonNumber(charged), true);
        }
        QVERIFY(f.checkout()->billFrozen());

        // What happens after it.
        if (perGuest) {
            QVERIFY(f.checkout()->changeNumberOfPeople(1, std::nullopt));
            QVERIFY(f.checkout()->onToggleCustomerPolicy(regularsPolicy()));
            QVERIFY(settle(f.page()->onRefreshProductCheckout()).done);
        } else if (after == QLatin1String("reopen")) {
            reopen();
        } else if (after == QLatin1String("restart")) {
            f.app.reset();
            f.open(language);
            f.openCheckout();
        } else if (after == QLatin1String("page retry")) {
            restaurant.failNextLoad();
            startDetached(f.checkout()->init());
            QTRY_COMPARE(f.checkout()->state().pageState, CheckoutPageState::loadingError);
            f.clickOnPage(QStringLiteral("appErrorRetry"));
            QTRY_COMPARE(f.checkout()->state().pageState, CheckoutPageState::normal);
        } else if (after == QLatin1String("unreadable record")) {
            LocalStorage::writePendingChanges({pendingRecordWrite(kept_payment::kind(), QStringLiteral("15"),
                                                                  Json("not a payment"), false, PendingScope::server)});
            f.app.reset();
            f.open(language);
            f.openCheckout();
        } else if (dishAdded) {
            restaurant.addPho();
            if (after.endsWith(QLatin1String("loads it"))) {
                // The page shows the added dish: the note names its way on, and what differs under it.
                startDetached(f.checkout()->init());
                QTRY_VERIFY(f.checkout()->chargeDifference());
                const S& s = S::current();
                QTRY_COMPARE(frozenNote(),
                             s.billFrozenDishesAdded(s.continue_text(), s.complete_payment(), s.cancelAddedDishes()) +
                                 QLatin1Char('\n') + *f.checkout()->chargeDifference());
            }
        }
        // The question about an unreadable record, or the payment dialog, stays open.
        if (after != QLatin1String("unreadable record") && after != QLatin1String("already paid"))
            f.settleDialogs();
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::success);

        if (after == QLatin1String("unreadable record")) {
            // Frozen and named; the way on is the cashier's answer of what the guest paid.
            QVERIFY(f.checkout()->refuseFrozenBill());
            const QString total = formatBillTotal(f.checkout()->state().priceDataBill.totalPriceFinal.toJson());
            QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                         S::current().paidOrderUnreadableAsk(total));
            // The page's note names this page's question and its answer; elsewhere the refusal stays as it is.
            const QString note = S::current().paidOrderUnreadableHere(S::current().paidOrderUnreadablePaid(),
                                                                      S::current().continue_text());
            QTRY_COMPARE(frozenNote(), note);
            QCOMPARE(paid_order::refusal(15), std::optional(S::current().paidOrderUnreadable()));
            // Closed, the question opens again where the note says.
            f.click(QStringLiteral("confirmCancelButton"));
            f.settleDialogs();
            f.clickOnPage(QStringLiteral("payButton"));
            QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                         S::current().paidOrderUnreadableAsk(total));
            QCOMPARE(f.app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))->text(),
                     S::current().paidOrderUnreadablePaid());
            const QStringList cut =
                cutFromView(f.dialog(), f.app->inDialog<QLabel>(QStringLiteral("confirmActionMessage")));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
            f.shot(QStringLiteral("checkout_paid_unreadable_record") + shotSuffix);
            QVERIFY(f.checkout()->billFrozen());
            QVERIFY(!f.checkout()->state().statusPaymentGateway);
            f.click(QStringLiteral("confirmActionButton"));
            // Answered, the payment goes on; here it waits.
            QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
            f.click(QStringLiteral("confirmCancelButton"));
            QTRY_VERIFY(f.checkout()->state().statusPaymentGateway);
        } else if (!dishAdded) {
            // The bill shown is the one charged.
            QTRY_COMPARE(f.checkout()->state().priceDataBill.totalPriceFinal.toDouble(), charged);
            QCOMPARE(f.checkout()->chargeDifference(), std::optional<QString>());
        }
        QVERIFY(restaurant.posts.isEmpty());

        // "Complete payment". The page closes once paid and its notifier goes with it: keep the one that posts.
        const std::shared_ptr<CheckoutNotifier> paying = f.checkout();
        if (after == QLatin1String("already paid")) {
            QTRY_VERIFY(f.app->topAs<PaymentQRCodeDialog>());
            f.checkout()->onChangeCustomerPortraitSelect(
                CustomerPortrait{QStringLiteral("family"), QStringLiteral("Gia đình")});
            auto* complete = f.app->topDialog()->findChild<QAbstractButton*>(QStringLiteral("pqcCompletePayment"));
            QVERIFY(complete);
            QTest::mouseClick(complete, Qt::LeftButton);
            QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
            f.click(QStringLiteral("confirmActionButton"));
        } else {
            f.settleDialogs();
            continueToPayment();
            QTRY_COMPARE(f.payments.size(), 1);
            f.settleDialogs();
            f.payments.first()(f.checkout()->bill().orderLineItems);
        }
        if (dishAdded) {
            // Nothing goes; the added dish is named, and its cancellation, only it, is the way on.
            QTRY_VERIFY(f.app->inDialog<QLabel>(QStringLiteral("confirmActionMessage")));
            const QString told = f.dialogText(QStringLiteral("confirmActionMessage"));
            QVERIFY2(told.contains(QStringLiteral("Phở bò tái %1 → %2").arg(phoCharged).arg(phoCharged + 1)),
                     qPrintable(told));
            // Read whole, down to its way on, with the button it names.
            QVERIFY2(told.endsWith(S::current().paidBillAddedWayOn()), qPrintable(told));
            QCOMPARE(f.app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))->text(),
                     S::current().cancelAddedDishes());
            const QStringList cut =
                cutFromView(f.dialog(), f.app->inDialog<QLabel>(QStringLiteral("confirmActionMessage")));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
            // The page's note names the same way on, not "Complete payment" alone, which is refused.
            const S& s = S::current();
            const std::optional<QString> differs = f.checkout()->chargeDifference();
            QTRY_COMPARE(frozenNote(),
                         s.billFrozenDishesAdded(s.continue_text(), s.complete_payment(), s.cancelAddedDishes()) +
                             (differs ? QLatin1Char('\n') + *differs : QString()));
            QVERIFY(restaurant.posts.isEmpty());
            f.shot(QStringLiteral("checkout_paid_dish_added") + shotSuffix);
            f.click(QStringLiteral("confirmActionButton"));
        }

        QTRY_COMPARE(restaurant.posts.size(), 1);
        const FollowingBill::Post& post = restaurant.posts.first();
        QCOMPARE(post.body["status_payment_completed"].get<int>(), 1);
        // The bill posted is the back end's order at the post, with the amount the guest paid.
        QCOMPARE(post.pho, phoCharged);
        QCOMPARE(post.body["total_payment_completed"].get<double>(), post.total);
        if (after != QLatin1String("unreadable record"))
            QCOMPARE(post.total, charged);
        QTRY_VERIFY(paying->isPaid());
        QVERIFY(f.fx.backend().requestsTo(kGatewayPath).size() <= 1);
        QCOMPARE(restaurant.posts.size(), 1);
    }
};

ZANTHOR_GUI_TEST(CheckoutPaidBillTest)
#include "tst_checkout_paid_bill.moc"
