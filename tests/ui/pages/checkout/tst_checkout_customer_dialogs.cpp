/*
 * Tests the customer tools of the checkout page through its widgets, as a cashier would use them.
 * Most tests route the fake back end's replies first, open the page on the Endow tab with
 * openEndow, go through the dialogs by object name, then check the dialogs, the checkout state and
 * the requests recorded. Replies that shape the loaded order or the login must be in place before
 * openEndow, while others are swapped midway to change what the next request gets. The avatar test
 * is the exception: it builds the customer card alone.
 */
#include "checkout_page_fixture.h"
#include "support/qr_decode.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "ui/kit/app_buttons.h"
#include "ui/kit/count_stepper.h"
#include "ui/kit/qr_code_view.h"
#include "ui/pages/checkout/button_find_customer.h"
#include "ui/pages/checkout/checkout_people_widgets.h"
#include "ui/pages/checkout/create_customer/create_customer_dialog.h"
#include "ui/pages/checkout/tab_customer_payment.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/coupon_detail/coupon_detail_dialog.h"
#include "ui/shared/widgets/customer_info_widget.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QRadioButton>

using namespace zanthor::test;

namespace {

const QString kFindPath = QStringLiteral("/v1/mock-api-promotion");
const QString kZaloPath = QStringLiteral("/v1/get-link-zalo-oa");
// A search that finds customer 8 with one policy. The phone number is the one typed in the tests,
// "0912".
const QByteArray kFound =
    R"({"data":{"status":1,"customer":{"id":8,"name":"Lan","phoneNumber":"0912","gender":"Female","dob":"1990-08-15","level":"Vàng"},"data":[{"id":"K1","name":"VIP 10%","discount":[{"type":1,"amount":10}]}]}})";
// Also compared with the row's reply in searchByPhone, to tell whether the creation offer is to be
// expected.
const QByteArray kNotFound = R"({"data":{"status":0,"customer":[]}})";

} // namespace

// The customer of the Endow tab: the search by phone and its creation offer, the creation form's birthday,
// the Zalo registration code, and the tab without editing.
class CheckoutCustomerDialogsTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;

    // The checkout on its Endow tab, the waiter code switched off.
    void openEndow() {
        // The order matters: dialogs raised by opening the checkout are settled before the tab is
        // tapped, and the wait at the end makes sure the tab's widget exists before a test looks
        // inside it.
        f.open();
        f.openCheckout();
        f.settleDialogs();
        f.app->container().read(menuIdProvider)->changeIgnoreCheckCodeWaiter();
        f.tapTab(QStringLiteral("checkoutEndowTab"));
        QTRY_VERIFY(f.page()->findChild<TabCustomerPayment*>());
    }
    void openChooser() {
        f.clickOnPage(QStringLiteral("findCustomerButton"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("findCustomerDialog"));
    }
    // Waits for the input dialog first, because the click that opens it returns before the dialog
    // is up.
    void typeInput(const QString& text) {
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmInputDialog"));
        qobject_cast<ConfirmInputDialog*>(f.dialog())->ctrlInput()->setText(text);
        f.click(QStringLiteral("confirmInputAction"));
    }
    // Null while another dialog, or none, is in front, so it also serves as the condition to wait
    // on.
    CreateCustomerDialog* form() const { return qobject_cast<CreateCustomerDialog*>(f.dialog()); }
    // Fills in the names only. The phone number comes from whoever opened the form, and the
    // birthday stays marked as unknown unless a test changes it.
    void fillForm() {
        QTRY_VERIFY(form());
        form()
            ->findChild<TextFieldSimpleWidget*>(QStringLiteral("createCustomerFirstName"))
            ->setText(QStringLiteral("Lan"));
        form()
            ->findChild<TextFieldSimpleWidget*>(QStringLiteral("createCustomerLastName"))
            ->setText(QStringLiteral("Phạm"));
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // The search count includes the repeat after a creation: one for the number not found and one
    // for the new customer, so 2.
    void searchByPhone_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("chooserOpen");
        QTest::addColumn<int>("searches");
        QTest::newRow("found") << kFound << false << false << 1;
        QTest::newRow("unknown, not created") << kNotFound << false << true << 1;
        QTest::newRow("unknown, created and searched again") << kNotFound << true << false << 2;
    }
    void searchByPhone() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, create);
        QFETCH(bool, chooserOpen);
        QFETCH(int, searches);
        f.fx.backend().routeJson("POST", kFindPath, reply);
        f.fx.backend().routeJson("POST", kCreateCustomerPath, R"({"data":{"status":1,"data":null}})");
        openEndow();
        openChooser();
        f.shot(QStringLiteral("checkout_find_customer"));
        f.click(QStringLiteral("findByPhone"));
        typeInput(QStringLiteral("0912"));
        // The message names the number, and the answer decides the path: cancelling returns to the
        // chooser, confirming opens the creation form.
        if (reply == kNotFound) {
            QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                         S::current().find_customer_not_found() + QStringLiteral(" (0912)"));
            f.click(create ? QStringLiteral("confirmActionButton") : QStringLiteral("confirmCancelButton"));
            if (create) {
                fillForm();
                // The number typed for the search is carried over into the form.
                QCOMPARE(form()->findChild<TextFieldSimpleWidget*>(QStringLiteral("createCustomerPhone"))->text(),
                         QStringLiteral("0912"));
                f.shot(QStringLiteral("checkout_create_customer"));
                // The reply is swapped before the form is confirmed, because the creation is
                // followed directly by the second search, which must now find the customer.
                f.fx.backend().routeJson("POST", kFindPath, kFound);
                f.click(QStringLiteral("createCustomerConfirm"));
            }
        }
        // Declining leaves the chooser open for another try. In the other rows a customer is
        // attached and no dialog may remain.
        if (chooserOpen) {
            QTRY_COMPARE(f.dialogName(), QStringLiteral("findCustomerDialog"));
        } else {
            QTRY_VERIFY(f.checkout()->state().customer);
            QTRY_VERIFY(!f.dialog());
            QVERIFY(f.page()->findChild<QWidget*>(QStringLiteral("customerInfo")));
            f.shot(QStringLiteral("checkout_endow_customer"));
        }
        const auto sent = f.fx.backend().requestsTo(kFindPath);
        QCOMPARE(sent.size(), searches);
        // The repeated search must use the same number as the first.
        for (const RecordedRequest& request : sent)
            QVERIFY(QString::fromUtf8(request.body).contains(QStringLiteral("0912")));
        QCOMPARE(f.fx.backend().requestsTo(kCreateCustomerPath).size(), create ? 1 : 0);
    }

    // The guest pays while the cashier types a phone number: the search is declined before anything is sent, as a
    // notice naming the paid bill, without the error's ticket button.
    void searchByPhoneOnceTheGuestPaidIsANotice() {
        f.fx.backend().routeJson("POST", kFindPath, kFound);
        openEndow();
        openChooser();
        f.click(QStringLiteral("findByPhone"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmInputDialog"));
        // Reports the whole total as paid while the input dialog is still open, so the bill is
        // frozen between opening the search and confirming it.
        f.checkout()->updatePaymentGatewayInfo(f.checkout()->state().priceDataBill.totalPriceFinal, true);
        typeInput(QStringLiteral("0912"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("messageDialog"));
        // The expected text is the checkout's own refusal. If it did not refuse, the fallback "no
        // refusal" would make the comparison fail.
        QCOMPARE(f.dialogText(QStringLiteral("messageDialogMessage")),
                 f.checkout()->refuseFrozenBill().value_or(QStringLiteral("no refusal")));
        QVERIFY(!f.dialog()->findChild<QWidget*>(QStringLiteral("errorTicketButton")));
        QCOMPARE(f.fx.backend().requestsTo(kFindPath).size(), 0);
        QVERIFY(!f.checkout()->state().customer);
    }

    // An empty sent value means that the form must reject the date and send nothing.
    void birthday_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unknownAfterTyping");
        QTest::addColumn<QString>("sent");
        // Typed as day/month/year and sent as year-month-day: 15/08/1990 becomes 1990-08-15.
        QTest::newRow("a real date") << QStringLiteral("15/08/1990") << false << QStringLiteral("1990-08-15");
        // The three parts are numbers in a plausible range, but February has no 31st, so the date
        // has to be checked as a whole.
        QTest::newRow("no such day") << QStringLiteral("31/02/2020") << false << QString();
        QTest::newRow("month 13") << QStringLiteral("15/13/1990") << false << QString();
        QTest::newRow("too early") << QStringLiteral("15/08/1900") << false << QString();
        QTest::newRow("not three numbers") << QStringLiteral("15/08") << false << QString();
        // Ticking the box again overrides a valid date already typed: "0" is sent, as for an
        // unknown birthday.
        QTest::newRow("box ticked again sends none") << QStringLiteral("15/08/1990") << true << QStringLiteral("0");
    }
    void birthday() {
        QFETCH(QString, typed);
        QFETCH(bool, unknownAfterTyping);
        QFETCH(QString, sent);
        f.fx.backend().routeJson("POST", kCreateCustomerPath, R"({"data":{"status":1,"data":null}})");
        openEndow();
        // The outer optional tells whether the dialog has ended, the inner one holds the phone
        // number, or nothing after a cancel.
        std::optional<std::optional<QString>> created;
        // The lambda takes its values as parameters and captures nothing: a coroutine copies its
        // parameters into its own frame, while captures live in the lambda object, which is gone
        // after this statement.
        startDetached([](QWidget* context, ProviderContainer* container,
                         std::optional<std::optional<QString>>* into) -> QCoro::Task<> {
            auto creating = showCreateCustomerDialog(context, *container, QStringLiteral("0912"));
            *into = co_await std::move(creating);
        }(f.page(), &f.app->container(), &created));
        fillForm();
        auto* box = form()->findChild<QCheckBox*>(QStringLiteral("createCustomerNoBirthday"));
        auto* field = form()->findChild<TextFieldSimpleWidget*>(QStringLiteral("createCustomerBirthday"));
        // The form opens with the box ticked, so the birthday field is disabled until the first
        // click.
        QVERIFY(!field->isEnabled());
        box->click();
        QVERIFY(field->isEnabled());
        field->setText(typed);
        if (unknownAfterTyping) {
            // The second click ticks the box again, which also clears the date typed.
            box->click();
            QCOMPARE(field->text(), QString());
        }
        f.click(QStringLiteral("createCustomerConfirm"));
        if (sent.isEmpty()) {
            QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")),
                         QStringLiteral("Ngày sinh không đúng định dạng"));
            // Closing the message must bring the form back, so that the date can be corrected.
            f.click(QStringLiteral("messageDialogButton"));
            QTRY_VERIFY(form());
            QVERIFY(f.fx.backend().requestsTo(kCreateCustomerPath).isEmpty());
            // The opener writes into this frame's `created`: let it end before the frame does.
            f.click(QStringLiteral("createCustomerCancel"));
            QTRY_VERIFY(created.has_value());
            QCOMPARE(*created, std::nullopt);
            return;
        }
        QTRY_VERIFY(created.has_value());
        // A creation that succeeds hands the phone number back to the opener, which is what a new
        // search needs.
        QCOMPARE(*created, std::optional<QString>(QStringLiteral("0912")));
        const Json body = parseJson(QString::fromUtf8(f.fx.backend().requestsTo(kCreateCustomerPath).first().body));
        QCOMPARE(QString::fromStdString(body["birthday"].get<std::string>()), sent);
        // The test never touches the gender, so this is the form's default choice.
        QCOMPARE(QString::fromStdString(body["gender"].get<std::string>()), QStringLiteral("male"));
    }

    void zaloCodeRoundTrip() {
        const QString link = QStringLiteral("https://zalo.me/s/1234567890/?ref=pho-ha-noi");
        // The first fetch fails on purpose, to bring up the error view with its retry button.
        f.fx.backend().route("GET", kZaloPath, FakeReply{.status = 500, .body = "{}"});
        openEndow();
        openChooser();
        f.click(QStringLiteral("createViaZaloOA"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("zaloOAError")));
        f.shot(QStringLiteral("checkout_zalo_error"));
        const Json reply = {{"data", {{"data", link.toStdString()}}}};
        // Routed before the retry button is clicked, so that the second fetch succeeds.
        f.fx.backend().routeJson("GET", kZaloPath, dumpJson(reply).toUtf8());
        QTest::mouseClick(f.app->inDialog<QWidget>(QStringLiteral("zaloOAError"))->findChild<QAbstractButton*>(),
                          Qt::LeftButton);
        QTRY_VERIFY(f.app->inDialog<QrCodeView>(QStringLiteral("zaloOACode")));
        auto* code = f.app->inDialog<QrCodeView>(QStringLiteral("zaloOACode"));
        // The code is read back from the pixels drawn, so a wrong size, margin or colour that made
        // it unreadable would fail here too.
        QCOMPARE(zanthor::test::decodeQr(code->grab().toImage()), link);
        f.shot(QStringLiteral("checkout_zalo_code"));
        // One failed fetch and one retry.
        QCOMPARE(f.fx.backend().requestsTo(kZaloPath).size(), 2);
        // Opened anew, the link is fetched again.
        f.click(QStringLiteral("zaloOAClose"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("findCustomerDialog"));
        f.click(QStringLiteral("createViaZaloOA"));
        QTRY_VERIFY(f.app->inDialog<QrCodeView>(QStringLiteral("zaloOACode")));
        // The third request shows that the link is not kept from the earlier opening.
        QCOMPARE(f.fx.backend().requestsTo(kZaloPath).size(), 3);
    }

    // In the overtaken row the application itself is accepted by the back end. It is a newer one
    // that takes its place.
    void applyButton_data() {
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("overtaken");
        QTest::newRow("applied") << true << false;
        QTest::newRow("refused") << false << false;
        QTest::newRow("overtaken by a newer application") << true << true;
    }
    void applyButton() {
        QFETCH(bool, applied);
        QFETCH(bool, overtaken);
        openEndow();
        // Shared with the callback, because the tab belongs to the page and outlives this
        // function's frame.
        auto afterApply = std::make_shared<int>(0);
        auto* tab = new TabCustomerPayment(
            f.app->container(), [afterApply] { ++*afterApply; }, true, f.page());
        tab->setGeometry(0, 0, 500, 700);
        tab->show();
        // The refusal is a 422 carrying its own message, which the page is expected to show.
        if (!applied)
            f.fx.backend().routeJson("POST", kPolicyPath, R"({"message":"Mã đã hết hạn","retry":true})", 422);
        // The one second delay keeps the cashier's application running long enough for a newer one
        // to start.
        if (overtaken)
            f.fx.backend().route(
                "POST", kPolicyPath,
                FakeReply{.body = R"({"data":{"status":1,"data":[],"dataCreateVouchers":[]}})", .delayMs = 1000});
        QTest::mouseClick(tab->applyButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")), S::current().messageApplyDiscount());
        // Opening the checkout may already have sent policy requests, so later counts are compared
        // with this number and not with 0.
        const auto policyRequests = f.fx.backend().requestsTo(kPolicyPath).size();
        // Enter answers with the safe button: nothing is applied.
        QTRY_COMPARE(QGuiApplication::focusWindow(), f.dialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(f.dialogName() != QLatin1String("confirmActionDialog"));
        QCOMPARE(f.fx.backend().requestsTo(kPolicyPath).size(), policyRequests);
        // Asks a second time, now to confirm: the first dialog was dismissed by Enter without
        // applying.
        QTest::mouseClick(tab->applyButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")), S::current().messageApplyDiscount());
        f.click(QStringLiteral("confirmActionButton"));
        if (overtaken) {
            // A choice of promotion dishes starts a newer application while the cashier's one runs.
            QTRY_COMPARE(f.fx.backend().requestsTo(kPolicyPath).size(), policyRequests + 1);
            f.checkout()->changeSelectDiscountPromotion(CustomerPolicyModel{}, DiscountPolicy{}, 1);
            // The longer limit leaves room for the replies, which are delayed by a second each.
            QTRY_VERIFY_WITH_TIMEOUT(f.checkout()->billIsCurrent(), 10000);
            f.settleDialogs();
            // The overtaken application must not run the follow-up, even though its reply reports
            // success.
            QCOMPARE(*afterApply, 0);
            return;
        }
        // The follow-up runs exactly once, and only for an application that took effect.
        if (applied) {
            QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")),
                         S::current().messageApplyDiscountResult());
            QCOMPARE(*afterApply, 1);
        } else {
            // The page reports the refusal; the tab shows no success and runs nothing after.
            QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")), QStringLiteral("Mã đã hết hạn"));
            QCOMPARE(*afterApply, 0);
        }
    }

    void addCodeRefused() {
        // The request itself succeeds. The refusal is in the body, as status 0 with a message, and
        // that message is what the error dialog shows.
        f.fx.backend().routeJson("POST", QStringLiteral("/v1/mock-api-coupon"),
                                 R"({"data":{"status":0,"data":[],"message":"Mã không tồn tại"}})");
        openEndow();
        f.clickOnPage(QStringLiteral("addCouponButton"));
        typeInput(QStringLiteral("ABC"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("errorDialog"));
        QCOMPARE(f.dialogText(QStringLiteral("errorDialogMessage")), QStringLiteral("Mã không tồn tại"));
        // The refused code must leave no trace among the order's coupons.
        QVERIFY(f.checkout()->state().coupons.isEmpty());
    }

    // A single guest is searched for without asking. With two, the cashier chooses one or closes
    // the list, and closing sends no search.
    void onlineGuests_data() {
        QTest::addColumn<QByteArray>("guests");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("searches");
        QTest::newRow("one guest: searched at once")
            << QByteArray(R"({"data":[{"name":"Hà","phone":"0912"}]})") << false << 1;
        QTest::newRow("two guests: the chosen one")
            << QByteArray(R"({"data":[{"name":"Minh","phone":"0988"},{"name":"Hà","phone":"0912"}]})") << true << 1;
        QTest::newRow("two guests: closed")
            << QByteArray(R"({"data":[{"name":"Minh","phone":"0988"},{"name":"Hà","phone":"0912"}]})") << false << 0;
    }
    void onlineGuests() {
        QFETCH(QByteArray, guests);
        QFETCH(bool, choose);
        QFETCH(int, searches);
        f.fx.backend().routeJson("POST", QStringLiteral("/v1/get-customer-info"), guests);
        f.fx.backend().routeJson("POST", kFindPath, kFound);
        LoginResponse login = sampleLogin(f.fx.backend());
        // Switches the online guests on for the restaurant. The login is stored before the page
        // opens, so that the chooser is built with it.
        login.restaurant->o2oStatus = true;
        f.fx.storeLogin(login);
        openEndow();
        openChooser();
        f.click(QStringLiteral("findOnlineGuest"));
        // The word "phone" occurs once per guest in these replies, so the count is the number of
        // guests: 1 or 2.
        const bool several = guests.count("phone") > 1;
        if (several) {
            QTRY_COMPARE(f.dialogName(), QStringLiteral("onlineGuestDialog"));
            // Index 1 is the second guest, "Hà" with 0912. Taking the first by mistake would
            // search for 0988 and fail the check below.
            if (choose)
                QTest::mouseClick(f.dialog()->findChildren<QAbstractButton*>(QStringLiteral("onlineGuestChoose")).at(1),
                                  Qt::LeftButton);
            else
                f.click(QStringLiteral("onlineGuestClose"));
        }
        if (searches > 0) {
            QTRY_VERIFY(f.checkout()->state().customer);
            QVERIFY(
                QString::fromUtf8(f.fx.backend().requestsTo(kFindPath).first().body).contains(QStringLiteral("0912")));
        } else {
            // Closing the list goes back to the chooser it was opened from.
            QTRY_COMPARE(f.dialogName(), QStringLiteral("findCustomerDialog"));
        }
        QCOMPARE(f.fx.backend().requestsTo(kFindPath).size(), searches);
    }

    void guestCounts() {
        Json order = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        // The coupon is part of the order's reply, so it is already applied when the page loads.
        // It is what locks the adults further down.
        order["coupons"] = Json::parse(
            R"([{"id":"G1","name":"KHACH","is_type":6,"discount":[{"id":"101","name":"Phở bò tái","type":0,"amount":50000}]}])");
        f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(order).toUtf8());
        openEndow();
        auto* guests = f.page()->findChild<CountStepper*>(QStringLiteral("checkoutGuestsStepper"));
        QVERIFY(guests);
        // From 1, the first step down gives 0 and the second must stay at 0: the count has no
        // negative values.
        guests->setValue(1);
        guests->step(-1);
        guests->step(-1);
        QCOMPARE(f.checkout()->state().numberOfAdults, qint64(0));
        QCOMPARE(f.checkout()->state().beforeNumberOfAdults, qint64(0));
        // The payment confirmation's adults are locked by the per-guest coupon; the children are not.
        CheckoutNumberOfPeopleWidget people(f.app->container());
        auto* adults = people.findChild<CountStepper*>(QStringLiteral("checkoutAdultsStepper"));
        auto* children = people.findChild<CountStepper*>(QStringLiteral("checkoutChildrenStepper"));
        QVERIFY(!adults->isEnabled());
        QVERIFY(!people.findChild<QLabel*>(QStringLiteral("checkoutAdultsLocked"))->isHidden());
        // The children go from 0 to 1 while the adults keep the 0 set on the tab, which shows that
        // the two counts are separate.
        children->step(1);
        QCOMPARE(f.checkout()->state().numberOfChildren, qint64(1));
        QCOMPARE(adults->value(), qint64(0));
    }

    void couponsAndReadOnlyTab() {
        Json order = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        // The coupon brings both a payment restriction and a condition message, so the row has
        // details to open.
        order["coupons"] = Json::parse(
            R"([{"id":"T10","name":"TET10","only":true,"discount":[{"id":"101","name":"Phở bò tái","type":1,"amount":10}],
            "payment_not_allowed":[{"key":3,"name":"Tiền mặt"}],"condition_apply_message":["Hoá đơn từ 200.000đ"]}])");
        order["customer"] = Json::parse(R"({"id":8,"name":"Lan","phoneNumber":"0912","gender":"male"})");
        f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(order).toUtf8());
        openEndow();
        QVERIFY(settle(f.app->container().read(menuIdProvider)->init()).done);
        QTRY_VERIFY(f.page()->findChild<QWidget*>(QStringLiteral("couponDiscountRow")));
        f.settleDialogs();
        f.shot(QStringLiteral("checkout_endow_coupons"));
        // The conditions open in a dialog of their own, which a tap outside closes before the
        // second tab is built.
        f.clickOnPage(QStringLiteral("couponConditions"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("couponDetailDialog"));
        f.shot(QStringLiteral("checkout_coupon_detail"));
        f.app->tapOutside();
        f.settleDialogs();

        // The same tab without editing: no edit buttons, the guests locked.
        auto* readOnly = new TabCustomerPayment(f.app->container(), {}, false);
        readOnly->resize(500, 700);
        readOnly->show();
        QVERIFY(!readOnly->findChild<QWidget*>(QStringLiteral("findCustomerButton")));
        QVERIFY(!readOnly->findChild<QWidget*>(QStringLiteral("addCouponButton")));
        QVERIFY(!readOnly->findChild<QWidget*>(QStringLiteral("couponRemove")));
        QVERIFY(!readOnly->findChild<QWidget*>(QStringLiteral("customerRemove")));
        // Without editing the accessor gives null, so code that uses the button must first know
        // that the tab can be edited.
        QVERIFY(!readOnly->applyButton());
        QVERIFY(!readOnly->findChild<CountStepper*>(QStringLiteral("checkoutGuestsStepper"))->isEnabled());
        // The coupon is still listed: only the means to change it are gone.
        QVERIFY(readOnly->findChild<QWidget*>(QStringLiteral("couponEntry")));
        delete readOnly;
    }

    // The capital in "Male" shows that case does not matter. A gender that is neither male nor
    // female and a missing one share the unknown portrait.
    void theCardDrawsThePortraitOfTheGender_data() {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<int>("portrait");
        QTest::newRow("male") << QStringLiteral("Male") << int(CustomerInfoWidget::Avatar::man);
        QTest::newRow("female") << QStringLiteral("female") << int(CustomerInfoWidget::Avatar::woman);
        QTest::newRow("other") << QStringLiteral("khác") << int(CustomerInfoWidget::Avatar::unknown);
        QTest::newRow("none") << QString() << int(CustomerInfoWidget::Avatar::unknown);
    }
    void theCardDrawsThePortraitOfTheGender() {
        QFETCH(QString, gender);
        QFETCH(int, portrait);
        CustomerModel customer;
        customer.name = QStringLiteral("Lan");
        customer.phoneNumber = QStringLiteral("0912");
        // The row without a gender is a null string, and then the field is left unset instead of
        // holding an empty text.
        if (!gender.isNull())
            customer.gender = gender;
        CustomerInfoWidget card(customer, {}, {}, {}, {}, false);
        const QImage shown = card.findChild<QLabel*>(QStringLiteral("customerAvatar"))->pixmap().toImage();
        // Compared with all three portraits, so the card must match the expected one and differ
        // from the other two. This also fails if two portraits look the same.
        for (const auto kind : {CustomerInfoWidget::Avatar::man, CustomerInfoWidget::Avatar::woman,
                                CustomerInfoWidget::Avatar::unknown}) {
            // The size must be the one the card draws at, since images of different sizes never
            // compare equal.
            const QImage drawn = CustomerInfoWidget::avatarPicture(kind, 36).toImage();
            QCOMPARE(shown == drawn, int(kind) == portrait);
        }
    }
};

ZANTHOR_GUI_TEST(CheckoutCustomerDialogsTest)
#include "tst_checkout_customer_dialogs.moc"
