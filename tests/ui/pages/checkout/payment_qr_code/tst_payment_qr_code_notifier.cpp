/*
 * Runs the payment dialog's notifier against a fake back end and checks what it keeps in state,
 * which events it sends and which requests go out. Before each test the checkout fixture comes up,
 * then the dialog is opened on it; a test sets the replies it needs, runs a coroutine to its end
 * and compares. The chosen payment method and the invoice flag belong to the checkout notifier, so
 * tests set them there and the payment notifier acts on them. Replies must be routed before the
 * call that fetches them, and the event log gathers until it is cleared.
 */
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "ui/pages/checkout/checkout_fixture.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "support/sample_restaurant.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"

using namespace zanthor::test;

// The methodKey and statusCode columns of the data tables hold these types, and QTest stores and
// fetches column values through Qt's meta-types.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<JsonValue>)

namespace {

// Each path serves both to route a reply and to look up the requests sent, so the two uses cannot
// drift apart.
const QString kBanksPath = QStringLiteral("/v1/get-bank-information");
const QString kQrPath = QStringLiteral("/v2/generate-qr-code");
const QString kGatewayPath = QStringLiteral("/v1/get-payment-gateway");
const QString kInvoicePath = QStringLiteral("/v1/get-invoice-information");
const QString kSaveInvoicePath = QStringLiteral("/v1/save-invoice");
const QString kMethodsPath = QStringLiteral("/v1/get-payment-method");

// Sets just the two fields the tests depend on. The key goes into requests and is matched against
// a bank's list_payment_id; isBank is false in the tests that go through the payment gateway.
PaymentMethod method(qint64 key, bool isBank = true) {
    PaymentMethod m;
    m.key = key;
    m.isBank = isBank;
    return m;
}

} // namespace

// The payment dialog's notifier against the sample restaurant on the fake back end.
class PaymentQRCodeNotifierTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    // Held while a test runs and cancelled in cleanup, before the fixture is torn down.
    Subscription m_dialog;
    std::shared_ptr<PaymentQRCodeNotifier> m_payment;
    // Events in the order they came since the last clear, so a test can compare a call's whole
    // sequence, start and end.
    QList<PaymentQRCodeEvent> m_events;
    Subscription m_eventLog;

    PaymentQRCodeNotifier& payment() { return *m_payment; }
    const PaymentQRCodeState& state() { return m_payment->state(); }
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    // Subscribes to the provider before reading it, so the notifier is already listened to when
    // the test gets hold of it. The log is emptied before its subscription starts, as the test
    // object and its list outlive a single test.
    void openDialog() {
        m_dialog = m_fixture.container->listen(paymentQrCodeProvider, [](const auto&) {});
        m_payment = m_fixture.container->read(paymentQrCodeProvider);
        m_events.clear();
        m_eventLog = m_payment->listen(&PaymentQRCodeState::event, [this](PaymentQRCodeEvent e) { m_events << e; });
    }
    // Waits for a coroutine and hands back its value. For a task without a value the plain
    // overload below is the better match, so this one never has an empty result to dereference.
    template <typename T>
    T run(QCoro::Task<T> task) {
        // A task that does not settle leaves no value to return, and QVERIFY cannot be used here
        // because it expands to a bare return; hence qFatal, which ends the whole program.
        auto settled = settle(std::move(task));
        if (!settled.done)
            qFatal("The call did not end");
        return *settled.value;
    }
    // QVERIFY leaves just this helper when it fails: the test is marked as failed, but the calling
    // slot goes on with its next line.
    void run(QCoro::Task<> task) { QVERIFY(settle(std::move(task)).done); }
    // Stores a changed copy of the sample login, with the restaurant's e-invoice switch set. Call
    // it before loading invoice data, since that load depends on the switch.
    void withInvoiceSwitch(bool on) {
        LoginResponse login = sampleLogin(m_fixture.backend());
        login.restaurant->invoiceStatus = on;
        m_fixture.storeLogin(login);
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        openDialog();
    }
    // Undoes openDialog in reverse: the log stops first, then the notifier is let go, then the
    // dialog's subscription ends, and the container's fixture goes last.
    void cleanup() {
        m_eventLog.cancel();
        m_payment.reset();
        m_dialog.cancel();
        m_fixture.cleanup();
    }

    // The dialog opens on order 15. Clearing the selection or choosing order 16 must not move it,
    // or a payment could go to another table's order; a change is taken over when its id is still
    // 15.
    void staysWithTheCheckoutsOrder() {
        QCOMPARE(state().order.id, 15);
        m_fixture.selection->changeOrderSelect(std::nullopt);
        QCOMPARE(state().order.id, 15);
        m_fixture.selection->changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        QCOMPARE(state().order.id, 15);
        QCOMPARE(state().order.name, QStringLiteral("Bàn 1"));
        // News of the same order (moved to another table) is taken.
        m_fixture.selection->changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 7")));
        QCOMPARE(state().order.name, QStringLiteral("Bàn 7"));
        // The request must carry the kept order too, not just the state shown.
        run(payment().initialize());
        QCOMPARE(m_fixture.backend().requestsTo(kDataBillPath).last().query.queryItemValue("order_id"),
                 QStringLiteral("15"));
    }

    void aStaleBillStartsNoPaymentServerRequest_data() {
        // Also picks the kind of method: the gateway row uses one with isBank false, the QR row a
        // bank method.
        QTest::addColumn<bool>("gateway");
        QTest::newRow("dynamic QR") << false;
        QTest::newRow("gateway") << true;
    }
    void aStaleBillStartsNoPaymentServerRequest() {
        QFETCH(bool, gateway);
        m_fixture.load();
        run(payment().initialize());
        checkout().changePaymentMethod(method(5, !gateway));
        CustomerPolicyModel policy;
        policy.id = QStringLiteral("K1");
        policy.name = QStringLiteral("VIP");
        // Toggling a customer policy after the bill was loaded leaves that bill out of date, so
        // the amount to pay is no longer settled.
        checkout().onToggleCustomerPolicy(policy);
        const std::optional<QString> error =
            gateway ? run(payment().getPaymentGateway()).error : run(payment().getQrDynamicPayment()).error;
        // The refusal comes back as the result's error, and the request list shows that nothing
        // reached the payment endpoint.
        QCOMPARE(error, std::optional(S::current().billNotUpdatedForOffer()));
        QVERIFY(m_fixture.backend().requestsTo(gateway ? kGatewayPath : kQrPath).isEmpty());
        // The refusal applied the choice; once the bill is in again, the request goes out.
        QTRY_VERIFY(checkout().billIsCurrent());
        // The same call again, now with a current bill. The reply itself does not matter here,
        // just that the stale-bill refusal is gone.
        const std::optional<QString> retried =
            gateway ? run(payment().getPaymentGateway()).error : run(payment().getQrDynamicPayment()).error;
        QVERIFY(retried != std::optional(S::current().billNotUpdatedForOffer()));
        // Counts both attempts together: one request in total means the refused attempt sent none.
        QCOMPARE(m_fixture.backend().requestsTo(gateway ? kGatewayPath : kQrPath).size(), 1);
    }

    void loadsTheBillAndReportsAFailure() {
        run(payment().initialize());
        QCOMPARE(state().pageState, PageStateInitializeCommon::success);
        QCOMPARE(state().dataBill.order.code, QStringLiteral("HK-0015"));
        QCOMPARE(state().dataBill.orderLineItems.size(), 2);
        // A copy, as auto drops the reference. It has to be taken before the second load, so the
        // comparison below is with the earlier bill and not with the state itself.
        const auto loaded = state().dataBill;

        m_fixture.backend().routeJson("GET", kDataBillPath, R"({"message":"Không tìm thấy đơn"})", 404);
        run(payment().initialize());
        QCOMPARE(state().pageState, PageStateInitializeCommon::error);
        QCOMPARE(state().messageError, QStringLiteral("Không tìm thấy đơn"));
        // A failed reload changes the page state and the message but keeps the last good bill.
        QCOMPARE(state().dataBill, loaded);
    }

    // The first two rows start from the opposite of the expected flag, so a load that left it
    // alone would fail. With company data the flag goes on; a name and tax code alone turn it off.
    // Without the e-invoice switch no request is sent, and a flag that was on stays on.
    void invoiceDataSetsTheCheckoutsFlag_data() {
        QTest::addColumn<bool>("invoiceSwitch");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<bool>("flagAfter");
        QTest::addColumn<int>("requests");
        QTest::newRow("company data") << true << QByteArray("restaurant/invoice.json") << false << true << 1;
        QTest::newRow("name and tax code only")
            << true << QByteArray(R"({"status":200,"data":{"name":"An","tax_code":"0101234567"}})") << true << false
            << 1;
        QTest::newRow("restaurant without e-invoice")
            << false << QByteArray("restaurant/invoice.json") << true << true << 0;
    }
    void invoiceDataSetsTheCheckoutsFlag() {
        QFETCH(bool, invoiceSwitch);
        QFETCH(QByteArray, reply);
        QFETCH(bool, flagBefore);
        QFETCH(bool, flagAfter);
        QFETCH(int, requests);
        withInvoiceSwitch(invoiceSwitch);
        m_fixture.backend().routeJson("GET", kInvoicePath, reply);
        checkout().changeFlagInvoice(flagBefore);
        run(payment().loadOrderInvoice());
        // Holds for the row without a request as well: having nothing to load counts as success.
        QCOMPARE(state().orderInvoiceState, PageStateInitializeCommon::success);
        QCOMPARE(checkout().state().flagInvoice, flagAfter);
        QCOMPARE(m_fixture.backend().requestsTo(kInvoicePath).size(), requests);
    }

    void aFailedInvoiceLoadKeepsTheFlag() {
        withInvoiceSwitch(true);
        m_fixture.backend().routeJson("GET", kInvoicePath, R"({"message":"Lỗi hoá đơn"})", 500);
        // Starts from true, so a failure that reset the flag to its off value would show.
        checkout().changeFlagInvoice(true);
        run(payment().loadOrderInvoice());
        QCOMPARE(state().orderInvoiceState, PageStateInitializeCommon::error);
        QCOMPARE(state().messageErrorInvoice, QStringLiteral("Lỗi hoá đơn"));
        QVERIFY(checkout().state().flagInvoice);
    }

    void loadsThePaymentMethodsInOrder() {
        run(payment().loadPaymentMethod());
        QCOMPARE(state().paymentMethodState, PageStateInitializeCommon::success);
        QCOMPARE(state().paymentMethods.size(), 3);
        QCOMPARE(state().paymentMethods.at(2).key, 5);
        QCOMPARE(m_fixture.backend().requestsTo(kMethodsPath).last().query.queryItemValue("order_id"),
                 QStringLiteral("15"));
        // The second load fails after a good one: the error and its message are reported while the
        // three methods from before stay in the list.
        m_fixture.backend().routeJson("GET", kMethodsPath, R"({"message":"Hết giờ"})", 500);
        run(payment().loadPaymentMethod());
        QCOMPARE(state().paymentMethodState, PageStateInitializeCommon::error);
        QCOMPARE(state().messageErrorPaymentMethod, QStringLiteral("Hết giờ"));
        QCOMPARE(state().paymentMethods.size(), 3);
    }

    // A bank is offered when its list_payment_id holds the chosen key and its use_invoice agrees
    // with the flag; null or a missing use_invoice agrees with both. For key 2 without an invoice,
    // INV drops out and ANY, NOINV and TWO remain; with one, NOINV drops out instead. A single
    // match, as INV3 for key 3, is chosen at once, while several leave the choice to the user.
    void banksFitTheMethodAndTheInvoiceFlag_data() {
        QTest::addColumn<std::optional<qint64>>("methodKey");
        QTest::addColumn<bool>("flagInvoice");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no method") << std::optional<qint64>() << false << QStringList() << QString();
        QTest::newRow("without e-invoice")
            << std::optional<qint64>(2) << false << QStringList{"ANY", "NOINV", "TWO"} << QString();
        QTest::newRow("with e-invoice") << std::optional<qint64>(2) << true << QStringList{"ANY", "INV", "TWO"}
                                        << QString();
        QTest::newRow("only one fits") << std::optional<qint64>(3) << true << QStringList{"INV3"} << "INV3";
    }
    void banksFitTheMethodAndTheInvoiceFlag() {
        QFETCH(std::optional<qint64>, methodKey);
        QFETCH(bool, flagInvoice);
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        m_fixture.backend().routeJson("GET", kBanksPath,
                                      R"({"status":200,"data":[)"
                                      R"({"code":"ANY","use_invoice":null,"list_payment_id":[2]},)"
                                      R"({"code":"INV","use_invoice":true,"list_payment_id":[2]},)"
                                      R"({"code":"NOINV","use_invoice":false,"list_payment_id":[2]},)"
                                      R"({"code":"TWO","list_payment_id":[1,2]},)"
                                      R"({"code":"INV3","use_invoice":true,"list_payment_id":[3]},)"
                                      R"({"code":"OTHER","list_payment_id":[4]}]})");
        run(payment().initialize());
        checkout().changeFlagInvoice(flagInvoice);
        checkout().changePaymentMethod(methodKey ? std::optional<PaymentMethod>(method(*methodKey)) : std::nullopt);
        // An account without a code is the current choice when the load starts, so in the last row
        // INV3 has to take its place.
        payment().changeBankSelect(UserBankModel{});
        run(payment().loadBanksInfo());
        QCOMPARE(state().bankInfoState, PageStateInitializeCommon::success);
        QStringList codes;
        for (const UserBankModel& bank : state().banks)
            codes << bank.code.value_or(QString());
        QCOMPARE(codes, offered);
        QCOMPARE(state().bankSelect ? state().bankSelect->code.value_or(QString()) : QString(), chosen);
        // Looks at the query of the bank request itself. The total is compared as a number, so the
        // way it is written out does not matter.
        const QUrlQuery sent = m_fixture.backend().requestsTo(kBanksPath).last().query;
        QCOMPARE(sent.queryItemValue("order_id"), QStringLiteral("15"));
        QCOMPARE(sent.queryItemValue("table_name"), QStringLiteral("Bàn 1"));
        QCOMPARE(sent.queryItemValue("total_bill").toDouble(), 195400.0);
    }

    // Unlike the payment methods, banks are not kept after a failed load: the list is emptied and
    // the chosen account is dropped, so no account remains that the reply did not confirm.
    void aFailedBankLoadLeavesNoAccount() {
        m_fixture.backend().routeJson("GET", kBanksPath, R"({"message":"Lỗi ngân hàng"})", 500);
        checkout().changePaymentMethod(method(2));
        payment().changeBankSelect(UserBankModel{});
        run(payment().loadBanksInfo());
        QCOMPARE(state().bankInfoState, PageStateInitializeCommon::error);
        QCOMPARE(state().messageErrorBankInfo, QStringLiteral("Lỗi ngân hàng"));
        QVERIFY(state().banks.isEmpty());
        QVERIFY(!state().bankSelect);
    }

    // Choosing works as a toggle: A is set, B replaces it, and B a second time clears it. Passing
    // no account clears as well. The reset at the end clears the account here and the payment
    // method in the checkout notifier together.
    void choosingTheChosenAccountAgainClearsIt() {
        UserBankModel first;
        first.code = QStringLiteral("A");
        UserBankModel second;
        second.code = QStringLiteral("B");
        payment().changeBankSelect(first);
        QCOMPARE(payment().getBankSelect(), std::optional<UserBankModel>(first));
        payment().changeBankSelect(second);
        QCOMPARE(payment().getBankSelect(), std::optional<UserBankModel>(second));
        payment().changeBankSelect(second);
        QVERIFY(!payment().getBankSelect());
        payment().changeBankSelect(first);
        payment().changeBankSelect(std::nullopt);
        QVERIFY(!payment().getBankSelect());
        checkout().changePaymentMethod(method(2));
        payment().changeBankSelect(first);
        payment().resetPaymentAndBank();
        QVERIFY(!payment().getBankSelect());
        QVERIFY(!checkout().getPaymentMethodSelected());
    }

    // The status column is the HTTP status, while statusCode is the status field in the reply's
    // body: "already paid" arrives as HTTP 200 with 407 inside, and the refused reply has no such
    // field, so its statusCode stays empty. The error field carries the reply's message even on
    // success ("OK"), so a filled error alone does not mean that no code came.
    void dynamicQrRepliesComeBackAsTheyCame_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<QString>>("qrData");
        QTest::addColumn<std::optional<JsonValue>>("statusCode");
        QTest::newRow("a code") << QByteArray(R"({"status":200,"message":"OK","data":"000201010212"})") << 200
                                << std::optional<QString>("OK") << std::optional<QString>("000201010212")
                                << std::optional<JsonValue>(Json(200));
        QTest::newRow("already paid") << QByteArray(R"({"status":407,"message":"Đơn đã thanh toán"})") << 200
                                      << std::optional<QString>("Đơn đã thanh toán") << std::optional<QString>()
                                      << std::optional<JsonValue>(Json(407));
        QTest::newRow("refused") << QByteArray(R"({"message":"Máy chủ lỗi"})") << 500
                                 << std::optional<QString>("Máy chủ lỗi") << std::optional<QString>()
                                 << std::optional<JsonValue>();
    }
    void dynamicQrRepliesComeBackAsTheyCame() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<QString>, qrData);
        QFETCH(std::optional<JsonValue>, statusCode);
        m_fixture.backend().routeJson("POST", kQrPath, reply, status);
        m_fixture.load();
        run(payment().initialize());
        // Loading the bill comes first, as a bill that is not current would be refused. The log is
        // cleared afterwards so that it holds just the events of the call under test.
        m_events.clear();
        const QrDynamicPaymentResult result = run(payment().getQrDynamicPayment());
        QCOMPARE(result.error, error);
        QCOMPARE(result.qrData, qrData);
        QCOMPARE(result.statusCode, statusCode);
        // The closing event is processed in every row, even for HTTP 500; callers have to read the
        // result to tell the outcomes apart.
        QCOMPARE(m_events, (QList{PaymentQRCodeEvent::getQrDynamicPayment, PaymentQRCodeEvent::processed}));
        // Without a method or an account: method -1 and the code "".
        const Json body = parseJson(m_fixture.lastBody(kQrPath));
        QCOMPARE(body["payment_method"].get<qint64>(), -1);
        QCOMPARE(body["code"].get<std::string>(), std::string());
        QCOMPARE(body["order_id"].get<qint64>(), 15);
    }

    // A method with isBank false goes through the gateway, and its key 5 is sent as
    // payment_method. The address is taken from the reply as it stands: it names order 17 although
    // the open order is 15.
    void theGatewayRequestNamesTheMethod() {
        m_fixture.load();
        run(payment().initialize());
        checkout().changePaymentMethod(method(5, false));
        const PaymentGatewayUrlResult result = run(payment().getPaymentGateway());
        QCOMPARE(result.url,
                 std::optional<QString>(m_fixture.backend().baseUrl() + QStringLiteral("/pay?order_id=17")));
        QCOMPARE(result.statusCode, std::optional<qint64>(200));
        QCOMPARE(m_fixture.backend().requestsTo(kGatewayPath).last().query.queryItemValue("payment_method"),
                 QStringLiteral("5"));
    }

    // A successful release sends status_lock 0 for order 15 and then clears both the payment
    // method and the account, so the next opening starts without an old choice.
    void unlockingReleasesTheLockAndTheChoice() {
        checkout().changePaymentMethod(method(2));
        payment().changeBankSelect(UserBankModel{});
        QVERIFY(run(payment().unlockOrder()));
        QCOMPARE(m_events, (QList{PaymentQRCodeEvent::unlockOrder, PaymentQRCodeEvent::processed}));
        const Json body = parseJson(m_fixture.lastBody(kUnlockPath));
        QCOMPARE(body["order_id"].get<qint64>(), 15);
        QCOMPARE(body["status_lock"].get<qint64>(), 0);
        QVERIFY(!checkout().getPaymentMethodSelected());
        QVERIFY(!payment().getBankSelect());
    }

    // A refused release; one without a reply is read back (the payment dialog's tests).
    void aFailedUnlockKeepsTheChoice() {
        m_fixture.backend().routeJson("POST", kUnlockPath, R"({"message":"Đơn đang bị khoá"})", 400);
        checkout().changePaymentMethod(method(2));
        payment().changeBankSelect(UserBankModel{});
        QVERIFY(!run(payment().unlockOrder()));
        QCOMPARE(m_events, (QList{PaymentQRCodeEvent::unlockOrder, PaymentQRCodeEvent::processError}));
        // The server's reason is put after a fixed first line, separated by a line break. The
        // choice below survives because the order is still locked and the dialog remains in use.
        QCOMPARE(payment().getMessageError(), QStringLiteral("Đóng thanh toán thất bại!\nSự cố: Đơn đang bị khoá"));
        QVERIFY(checkout().getPaymentMethodSelected());
        QVERIFY(payment().getBankSelect());
    }

    void savesInvoiceData() {
        OrderInvoice invoice;
        invoice.companyName = QStringLiteral("Công ty Phở");
        invoice.maDvqhns = QStringLiteral("1234567");
        // The second argument decides the event that starts the call: true gives updateInvoice,
        // false gives insertInvoice. On success the saved invoice is also taken into the state.
        QVERIFY(run(payment().onUpdateOrderInvoice(invoice, true)));
        QCOMPARE(m_events, (QList{PaymentQRCodeEvent::updateInvoice, PaymentQRCodeEvent::processed}));
        QCOMPARE(state().invoice, invoice);
        const Json body = parseJson(m_fixture.lastBody(kSaveInvoicePath));
        QCOMPARE(body["order_id"].get<qint64>(), 15);
        QCOMPARE(body["invoice"]["company_name"].get<std::string>(), std::string("Công ty Phở"));

        m_fixture.backend().routeJson("POST", kSaveInvoicePath, R"({"message":"Không lưu được"})", 500);
        m_events.clear();
        // Differs from the saved invoice in the company name, so the last comparison would fail if
        // a refused save still reached the state.
        OrderInvoice other = invoice;
        other.companyName = QStringLiteral("Khác");
        QVERIFY(!run(payment().onUpdateOrderInvoice(other, false)));
        QCOMPARE(m_events, (QList{PaymentQRCodeEvent::insertInvoice, PaymentQRCodeEvent::processError}));
        // Here the server's message is passed on alone, without the leading line that a failed
        // unlock adds.
        QCOMPARE(payment().getMessageError(), QStringLiteral("Không lưu được"));
        QCOMPARE(state().invoice, invoice);
    }

    // The first search is answered by the fixture's own reply, the second by one routed in the
    // test.
    void findsACompanyByTaxCode() {
        const TaxCodeSearchResult found = run(payment().searchTaxCodeInfo(QStringLiteral("0101234567")));
        QVERIFY(found.info);
        QCOMPARE(found.info->companyName, QStringLiteral("Công ty TNHH Phở Hà Nội"));
        QCOMPARE(m_events, (QList{PaymentQRCodeEvent::findingTaxCode, PaymentQRCodeEvent::processed}));
        // An empty ma_so_thue in a reply with status 200 means that no company was found. The
        // search must then return no info together with an error text to show, instead of a
        // company with blank fields.
        m_fixture.backend().routeJson("GET", QStringLiteral("/v1/get-information-tax"),
                                      R"({"status":200,"data":{"ma_so_thue":""}})");
        const TaxCodeSearchResult missing = run(payment().searchTaxCodeInfo(QStringLiteral("999")));
        QVERIFY(!missing.info);
        QVERIFY(missing.error && !missing.error->isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included below it;
// without that the class's meta-object would be missing at link time.
ZANTHOR_TEST(PaymentQRCodeNotifierTest)
#include "tst_payment_qr_code_notifier.moc"
