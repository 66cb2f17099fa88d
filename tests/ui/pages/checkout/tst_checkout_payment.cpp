/*
 * Pays a checkout of order 15 against a fake back end and checks what is posted, what is refused
 * and what stays stored. Each test starts from the loaded sample order, sets routes and inputs,
 * and calls `pay`, which drives `postBill` to its end. It then compares the recorded requests, the
 * notifier's state and the local storage. `updatePaymentGatewayInfo` marks the turn in many tests:
 * from then on the bill is frozen and the payment is kept in storage until its bill is posted.
 * Because storage outlives a page and a test, routes must be set before the call that reads them,
 * and kept payments are dropped in the clean-up.
 */
#include "checkout_fixture.h"
#include "support/async_test_helpers.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/kept_payment.h"
#include "core/changes/pending_record.h"
#include "core/rules/pqc_bill_format.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/pages/checkout/checkout_paid.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

using namespace zanthor::test;

// Lets a BillChange travel in a test data column, which holds its values through Qt's meta-type
// system. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(BillChange)

namespace {

// The lines handed to `postBill` come from the sample file and not from the checkout's state, so
// they stay the same in tests that serve a bill with another total.
QList<LineItemDataBill> paymentBillLines() {
    const Json bill = parseJson(fixture(QStringLiteral("restaurant/data_bill.json")));
    return recordFromJson<DataBillResponse>(bill).data.orderLineItems;
}

// A picture file with these bytes in `folder`.
QString writePicture(const QString& folder, const QByteArray& bytes) {
    // QFile does not create missing folders, so the folder is made first; for one that already
    // exists mkpath simply succeeds.
    QDir().mkpath(folder);
    // A new UUID for each picture keeps two pictures written to the same folder from overwriting
    // each other.
    const QString path = folder + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg";
    QFile file(path);
    // A short write counts as a failure too: `write` returns the number of bytes taken, or -1. The
    // run is aborted with qFatal because QVERIFY returns without a value and cannot be used in a
    // function that returns a string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the test picture");
    return path;
}

// The back end's answer to a bill post: plain text, or JSON when it names its reason.
FakeReply billReply(int status, const QByteArray& body) {
    // The first character decides: `{"message":...}` keeps FakeReply's own content type, while
    // `true`, `2` and an empty body go out as plain text.
    return body.startsWith('{') ? FakeReply{.status = status, .body = body}
                                : FakeReply{.status = status, .body = body, .contentType = "text/plain"};
}

// A payment refused with the text.
std::optional<OperationFailure> failedWith(const QString& text) {
    // Returned as an optional to compare directly with the result of `pay`, where an empty
    // optional means that the payment went through.
    return OperationFailure{.text = text};
}

// A settled payment that went through.
const std::optional<std::optional<OperationFailure>> kNoFailure{std::in_place};

// A coupon of this id and kind without rules.
Json stalenessCoupon(const char* id, qint64 isType) {
    // The id doubles as the name. The kind matters to the staleness test: 6 is the coupon there
    // that makes the bill depend on the number of guests, 1 is one that does not.
    return {{"id", id}, {"name", id}, {"is_type", isType}, {"discount", Json::array()}};
}

} // namespace

// The final payment of the order, its bill photos and the gateway outcome.
class CheckoutPaymentTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    // A folder outside the app's own photo folder, for pictures that belong to the user. Tests use
    // it to check that the app drops such a photo from its list without deleting the file.
    QTemporaryDir m_userFolder;
    // Looked up through the fixture at each call because `reopen` puts another notifier there; a
    // reference kept across a reopening would still mean the closed one.
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    // This is a reference to the live state, so a test that compares before and after has to take
    // a copy first.
    const CheckoutState& state() { return m_fixture.checkout->state(); }

    // Two optionals are nested here: the outer one is empty when the operation did not end, the
    // inner one when the payment went through. An operation that hangs is turned into the failure
    // "did not end", so it can never pass for a payment that succeeded.
    std::optional<OperationFailure> pay(std::optional<UserBankModel> bank = std::nullopt) {
        // Driven together with the fixture's clock, by the step of a default SettleWindow, where
        // the other operations use the plain `settle`.
        const auto settled = settleMovingClock(checkout().postBill(paymentBillLines(), std::move(bank)),
                                               *m_fixture.clock, SettleWindow().step);
        return settled.value.value_or(failedWith(QStringLiteral("did not end")));
    }
    // The body of the latest bill post, so it has a meaning only after a post was made; tests of
    // refusals check the list of requests instead.
    Json sentBill() { return parseJson(m_fixture.lastBody(kBillPath)); }
    // The checkout of the order opened again on a new page.
    void reopen() {
        // The old notifier is held here so that it can still be asked whether it is disposed after
        // the page let go of it.
        const std::shared_ptr<CheckoutNotifier> first = m_fixture.checkout;
        m_fixture.closePage();
        // The disposal comes through the event loop, so it is waited for. Listening earlier could
        // find the old notifier still in the container, and the test would not see what a new one
        // reads from storage.
        QTRY_VERIFY(first->isDisposed());
        // Kept in a member because the subscription has to last beyond this helper, for the rest
        // of the test; `cleanup` cancels it.
        m_reopened = m_fixture.container->listen(checkoutProvider, [](const auto&) {});
        m_fixture.checkout = m_fixture.container->read(checkoutProvider);
        QVERIFY(m_fixture.checkout != first);
        // A new notifier starts empty; it is this load that brings in the order, the bill and a
        // payment kept for the order.
        m_fixture.load();
    }
    // Whether the changes listed where staff leave hold the order's kept payment.
    static bool keptPaymentListed() {
        // Held in a local so that `begin` and `end` belong to the same list; two calls would give
        // iterators of two lists.
        const QList<PendingChangeEntry> entries = pendingChangesHere();
        return std::any_of(entries.begin(), entries.end(), [](const PendingChangeEntry& entry) {
            return entry.kind == kept_payment::kind() && entry.subject == QStringLiteral("15");
        });
    }
    // The listener of a checkout opened by `reopen`. It stands in for the page that was closed,
    // and stays unset in tests that do not reopen.
    Subscription m_reopened;

    // Runs the operation once; the text it was refused with, none when it went ahead.
    std::optional<QString> refusalOf(BillChange change, const CustomerPolicyModel& coupon) {
        // The operations report a refusal in different ways: as a returned text, as a status with
        // the text in the state, or as a field of a result. Each case brings its own down to one
        // optional text. An operation that did not end gives no text, so the caller's comparison
        // with the frozen-bill text fails instead of passing by accident. There is no default
        // case, which lets a compiler warn about an enumerator without a case.
        switch (change) {
        case BillChange::cancelDishMode:
            return checkout().changeCancelDish();
        case BillChange::markDish:
            return checkout().removeDish(state().products.first(), 1, false);
        case BillChange::cancelDishes: {
            // A copy of the first product alone, marked with -1 for one unit to cancel. The state
            // itself is not touched, so a later comparison of the products still shows whether the
            // checkout changed them.
            QList<ProductCheckoutModel> marked = state().products.mid(0, 1);
            marked.first().quantityCancel = -1;
            const auto status = settle(checkout().cancelDishInOrder(QStringLiteral("Khách đổi món"), {}, marked));
            // The status only says that it failed; the reason is read from the state. Any other
            // status, and an operation that did not end, counts as not refused.
            if (status.value != std::optional(CancelDishInOrderStatus::error))
                return std::nullopt;
            return state().messageError;
        }
        case BillChange::recallCancel: {
            ProductCancelModel request;
            request.id = 44;
            return settle(checkout().recallCancel(request)).value.value_or(std::nullopt);
        }
        case BillChange::addCode:
            // Adding a code returns a result record, and its `error` field is the refusal.
            return settle(checkout().addCoupon(QStringLiteral("GIAM10"))).value.value_or(AddCouponResult{}).error;
        case BillChange::removeCode:
            return settle(checkout().removeCoupon(coupon)).value.value_or(std::nullopt);
        case BillChange::findCustomer: {
            const auto status = settle(checkout().findCustomer(QStringLiteral("0912345678"))).value;
            // Same pattern as cancelling dishes: only an explicit error status counts, and its
            // text stands in the state.
            if (status != std::optional(FindCustomerStatus::error))
                return std::nullopt;
            return state().messageError;
        }
        case BillChange::createCustomer:
            return settle(checkout().createCustomer(QStringLiteral("0912345678"), QStringLiteral("Hà"),
                                                    QStringLiteral("Nguyễn"), QStringLiteral("female"),
                                                    QStringLiteral("1990-01-01"), false))
                .value.value_or(std::nullopt);
        case BillChange::removeCustomer:
            return settle(checkout().resetCustomer()).value.value_or(std::nullopt);
        case BillChange::policy:
            return checkout().onToggleCustomerPolicy(recordFromJson<CustomerPolicyModel>(stalenessCoupon("K1", 1)));
        case BillChange::promotionDish:
            return checkout().changeSelectDiscountPromotion(coupon, DiscountPolicy{}, 2);
        case BillChange::guests:
            return checkout().changeNumberOfPeople(7, 3);
        case BillChange::guestsOfDiscounts:
            return checkout().changeBeforeNumberOfAdults(7);
        case BillChange::method:
            return checkout().changePaymentMethod(PaymentMethod{.key = 9, .name = QStringLiteral("Tiền mặt")});
        case BillChange::applyOffers:
            return settle(checkout().applyCustomerPolicy(true)).value.value_or(std::nullopt);
        case BillChange::releaseForMethod:
            // Releasing coupons for a payment method returns a record as well; the refusal is in
            // `applyError`.
            return settle(checkout().releaseCouponsForMethod({coupon}))
                .value.value_or(MethodCouponRelease{})
                .applyError;
        }
        // Each case returns, so this is reached only by a value that has no case. Aborting makes a
        // newly listed operation show up at once instead of passing unchecked.
        qFatal("A bill-changing operation of the checkout has no row here");
    }
    // A picture in the app's photo folder. The app treats such files as its own: it deletes them
    // when the photo is removed or the bill is paid.
    QString ownPicture(const QByteArray& bytes) { return writePicture(BillPhotoFolder::path(), bytes); }
    QString usersPicture(const QByteArray& bytes) { return writePicture(m_userFolder.path(), bytes); }

private Q_SLOTS:
    // Loading here means that each test begins with order 15 open and its bill of 195400 in. A
    // test that serves something else must set its route and load again.
    void init() {
        m_fixture.init();
        m_fixture.load();
    }
    void cleanup() {
        // Cancelled before the fixture is taken down, because the subscription was made on the
        // fixture's container.
        m_reopened.cancel();
        // The store outlives the test: no payment of this one may freeze the next one's bill.
        kept_payment::forget(15);
        // This entry is stored under the order's id alone and is separate from the one `forget`
        // drops, which belongs to the current server. Writing no value removes it.
        LocalStorage::writePendingChanges({{settings::reportedPaymentOf(15), std::nullopt}});
        m_fixture.cleanup();
    }

    void theBillCarriesEverythingGathered() {
        // The discounts and codes mix numbers written as 45000.0 and 45000. The posted body is
        // later compared as text, so the way a number is written counts as well as its value.
        m_fixture.servePolicyResults(Json::parse(R"([{"name":"Giảm 10%","total":18000.0,"is_type":1}])"),
                                     Json::parse(R"([{"code":"V1","amount":45000.0},{"code":"V2","amount":45000}])"));
        QCOMPARE(settle(checkout().applyCustomerPolicy()).value, kNoText);
        checkout().changeNote(QStringLiteral("Khách quen"));
        // Changed after the policies were applied. This must not make the bill stale, or `pay`
        // below would be refused and nothing would be posted.
        checkout().changeNumberOfPeople(3, 1);
        checkout().changeFlagInvoice(true);
        PaymentMethod transfer;
        transfer.key = 2;
        checkout().changePaymentMethod(transfer);
        checkout().onChangeCustomerPortraitSelect(
            CustomerPortrait{QStringLiteral("family"), QStringLiteral("Gia đình")});
        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("phiếu chi"), ownPicture("abc")});
        UserBankModel bank;
        bank.code = QStringLiteral("VCB");
        QCOMPARE(pay(bank), std::nullopt);
        Json body = sentBill();
        // The restaurant record is the stored login's, as it is written everywhere.
        QCOMPARE(body["restaurant"]["id"].get<qint64>(), 12);
        // Checked on its own above and then taken out, so the golden text holds only what the
        // checkout gathered.
        body.erase("restaurant");
        // The whole body is compared as text, which catches a field too many, a field missing and
        // a changed kind of number. The trim drops the line break at the end of the golden file.
        QCOMPARE(dumpJson(body), QString::fromUtf8(fixture(QStringLiteral("golden/checkout_bill.txt"))).trimmed());
    }

    void theAmountPaidKeepsItsKind_data() {
        // Bytes and not a number, because they are put into the served JSON as they stand: 195400
        // and 195400.0 have to reach the checkout as an integer and as a real.
        QTest::addColumn<QByteArray>("finalTotal");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("completed");
        // step: 0 no gateway, 1 gateway paid 45000.0, 2 gateway paid 200000.0, 3 amount without the gateway,
        // 4 already paid through the gateway.
        QTest::newRow("no gateway") << QByteArray("195400") << 0 << QStringLiteral("195400") << 0;
        QTest::newRow("no gateway, real total") << QByteArray("195400.0") << 0 << QStringLiteral("195400.0") << 0;
        QTest::newRow("gateway paid") << QByteArray("45000") << 1 << QStringLiteral("45000.0") << 1;
        // The amount taken is posted, not the bill's total: 200000.0 for a bill of 195400, marked
        // as completed.
        QTest::newRow("gateway paid more") << QByteArray("195400") << 2 << QStringLiteral("200000.0") << 1;
        // An amount given without a payment status is still the one posted, 45000 for a bill of
        // 195400, but the bill is not marked as completed. Without a completed payment the
        // shortfall does not hold it back.
        QTest::newRow("amount without gateway") << QByteArray("195400") << 3 << QStringLiteral("45000") << 0;
        // The last argument of step 4 says that the order was already paid. The amount 0 passed
        // with it is not used: the bill's own total is posted, in its own kind, as 195400.0.
        QTest::newRow("already paid") << QByteArray("195400.0") << 4 << QStringLiteral("195400.0") << 1;
    }
    void theAmountPaidKeepsItsKind() {
        QFETCH(QByteArray, finalTotal);
        QFETCH(int, step);
        QFETCH(QString, amount);
        QFETCH(int, completed);
        QByteArray bill = fixture(QStringLiteral("restaurant/data_bill.json"));
        // The text is replaced in the raw file so that the number keeps its spelling. `replace`
        // does nothing when it finds no match, so the sample file has to hold exactly this text,
        // the space after the colon included.
        bill.replace("\"total_price_final\": 195400", "\"total_price_final\": " + finalTotal);
        m_fixture.backend().routeJson("GET", kDataBillPath, bill);
        // `init` already loaded the bill with the sample total, so it has to be loaded again to
        // take the total of this row.
        QVERIFY(settle(checkout().loadPriceDataBill()).done);
        if (step == 1)
            checkout().updatePaymentGatewayInfo(JsonNumber(45000.0), true);
        else if (step == 2)
            checkout().updatePaymentGatewayInfo(JsonNumber(200000.0), true);
        else if (step == 3)
            checkout().updatePaymentGatewayInfo(JsonNumber(qint64(45000)), std::nullopt);
        else if (step == 4)
            checkout().updatePaymentGatewayInfo(JsonNumber(qint64(0)), true, true);
        QCOMPARE(pay(), std::nullopt);
        const Json body = sentBill();
        // Compared as dumped text, because 45000 and 45000.0 would be equal as numbers and the row
        // would prove nothing about the kind.
        QCOMPARE(dumpJson(body["total_payment_completed"]), amount);
        QCOMPARE(body["status_payment_completed"].get<int>(), completed);
    }

    void theFirstSilentPrinterStopsThePayment() {
        Json printers = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        printers["data"]["ip_order"] = Json::parse(R"([{"ip":"10.0.0.1","port":9100,"type":1,"name":"Thu ngân 1"},
            {"ip":"10.0.0.2","port":9100,"type":1,"name":"Thu ngân 2"}])");
        m_fixture.backend().routeJson("GET", kOrdersPath, dumpJson(printers).toUtf8());
        // Both printers are silent, so the single ping recorded below shows that the check stops
        // at the first one and does not go through the list.
        m_fixture.unreachable = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};
        const IpOrderModel firstTill{
            .ip = QStringLiteral("10.0.0.1"), .port = 9100, .type = 1, .name = QStringLiteral("Thu ngân 1")};
        QCOMPARE(pay(), std::optional(OperationFailure{.unreachablePrinter = firstTill}));
        QCOMPARE(m_fixture.pinged, QStringList{QStringLiteral("10.0.0.1")});
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        // The query value is read fully decoded, since brackets may be percent-encoded in the
        // address.
        QCOMPARE(m_fixture.backend()
                     .lastRequest(kOrdersPath)
                     ->query.queryItemValue(QStringLiteral("printer_type"), QUrl::FullyDecoded),
                 QStringLiteral("[1]"));
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    // A bill whose printers' look-up gets no answer is not posted, and the cashier reads so in the interface's
    // language: nothing was sent, the bill was not paid, and why.
    void aBillThatStopsBeforeItGoesSaysItWasNotPaid() {
        // Stays in force to the end of the test, so both the failure text and the expected texts
        // are made in English.
        const LanguageScope english(QStringLiteral("en"));
        m_fixture.backend().route("GET", kOrdersPath, FakeReply{.held = true});
        // The reply is held and would not come at all; a short client timeout turns the silence
        // into a failure within 50 ms.
        m_fixture.client()->setTimeout(std::chrono::milliseconds(50));
        const std::optional<OperationFailure> failure = pay();
        m_fixture.backend().releaseHeldReplies();
        const S& s = S::current();
        // Two lines are expected: first that nothing was sent, then the reason. The next check
        // compares the first one with its literal wording, because a comparison of two looked-up
        // texts would pass in any language.
        QCOMPARE(failure, failedWith(s.bill_not_sent() + QLatin1Char('\n') + s.request_timed_out()));
        QCOMPARE(s.bill_not_sent(), QStringLiteral("Nothing was sent: the bill was not paid."));
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        QVERIFY(!checkout().isPaid());
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    // Once the payment server reported the payment, a silent bill printer does not keep the bill from being
    // posted: the printer is named for a reprint.
    void aSilentPrinterDoesNotHoldUpAReportedPayment() {
        Json printers = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        printers["data"]["ip_order"] = Json::parse(R"([{"ip":"10.0.0.1","port":9100,"type":1,"name":"Thu ngân 1"}])");
        m_fixture.backend().routeJson("GET", kOrdersPath, dumpJson(printers).toUtf8());
        m_fixture.unreachable = {QStringLiteral("10.0.0.1")};
        // The report has to come before `pay`: without it the same silent printer stops the
        // payment, as in theFirstSilentPrinterStopsThePayment.
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
        QVERIFY(checkout().isPaid());
        const IpOrderModel till{
            .ip = QStringLiteral("10.0.0.1"), .port = 9100, .type = 1, .name = QStringLiteral("Thu ngân 1")};
        // The printer that did not answer is kept on the checkout after the post, complete with
        // address and name, so that it can be named to the cashier.
        QCOMPARE(checkout().silentBillPrinter(), std::optional(till));
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    // From the payment server's report on, every operation that changes what the bill holds asks the one gate: it is
    // refused with the frozen-bill text, changes nothing and asks nothing of the back end. The rows are the
    // checkout's own table of those operations.
    void aReportedPaymentFreezesTheBill_data() {
        QTest::addColumn<BillChange>("change");
        // One row for each entry of the checkout's table, named by the enumerator's number. An
        // operation added to the table is tested here without another change, provided `refusalOf`
        // has a case for it.
        for (const BillChange change : kBillChanges)
            QTest::newRow(QByteArray::number(int(change)).constData()) << change;
    }
    void aReportedPaymentFreezesTheBill() {
        QFETCH(BillChange, change);
        CustomerPolicyModel coupon = recordFromJson<CustomerPolicyModel>(stalenessCoupon("C10", 1));
        // Written straight into the state, so the operations that remove a code or a customer have
        // something to remove. It is done before the report, since afterwards the usual operations
        // are refused.
        checkout().update([&](CheckoutState& next) {
            next.coupons = {coupon};
            next.customer = CustomerModel{};
        });
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        // A copy, not a reference, and taken after the report, so only what the refused operation
        // itself did could show as a difference.
        const CheckoutState before = state();
        // The requests that any of these changes would make.
        const auto changeRequests = [this] {
            qsizetype count = 0;
            for (const QString& path :
                 {kCouponPath, kBlockCouponPath, kFindCustomerPath, kCreateCustomerPath, kPolicyPath, kLockPath,
                  kOrdersForTablePath, kConfirmPath, kPrintPath, QStringLiteral("/v1/confirm-cancel-line-item")})
                count += m_fixture.backend().requestsTo(path).size();
            return count;
        };
        // Counted just before the operation, because loading the order already made requests to
        // some of these addresses.
        const qsizetype requests = changeRequests();
        std::optional<QString> refusal = refusalOf(change, coupon);
        QCOMPARE(refusal, std::optional(S::current().billFrozenAfterPayment()));
        QCOMPARE(DiscountInputs::of(state()), DiscountInputs::of(before));
        QCOMPARE(state().products, before.products);
        QCOMPARE(state().isCancelDish, before.isCancelDish);
        QCOMPARE(state().numberOfAdults, before.numberOfAdults);
        QCOMPARE(state().numberOfChildren, before.numberOfChildren);
        QCOMPARE(state().beforeNumberOfAdults, before.beforeNumberOfAdults);
        QCOMPARE(state().paymentMethodSelected, before.paymentMethodSelected);
        QCOMPARE(state().coupons, before.coupons);
        QCOMPARE(changeRequests(), requests);
    }

    // {paid exactly, paid more, paid less and confirmed, paid less unconfirmed} x {bill unchanged, a dish cancelled
    // after the report, a code or policy changed after the report}, the change tried here (refused) or made on
    // another device (the back end's order reads so): a bill that the payment covers (one that fell below it after
    // the report too), or whose short amount the cashier confirmed, is posted once with the amount taken; no other
    // bill is posted, and the payment stays with the order.
    void aReportedPaymentSettlesOnlyTheBillItPaid_data() {
        // The table has 20 rows: four payments, each with the bill unchanged and with two kinds of
        // change, made here or on another device. "Unchanged" has no second variant, which leaves
        // five rows for each payment.
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QString>("posted");
        const struct {
            const char* name;
            const char* amount;
            bool confirmed;
        } payments[] = {{"paid exactly", "195400", false},
                        {"paid more", "200000", false},
                        {"paid less and confirmed", "190000", true},
                        {"paid less unconfirmed", "190000", false}};
        for (const auto& payment : payments) {
            const bool covered = payment.confirmed || QByteArray(payment.amount) != "190000";
            for (const char* change : {"unchanged", "dish cancelled", "code or policy changed"}) {
                for (const bool elsewhere : {false, true}) {
                    if (elsewhere && QByteArray(change) == "unchanged")
                        continue;
                    // A code added elsewhere makes the bill 176.100 đ, below every amount.
                    const bool fellBelow = elsewhere && QByteArray(change) == "code or policy changed";
                    // An empty text means that nothing may be posted. For 190000 unconfirmed, a
                    // code added elsewhere lowers the bill to 176100 and the payment covers it, so
                    // 190000 is posted. A dish cancelled elsewhere changes only the order's
                    // quantity in this setup; the served total stays 195400, so 190000 is still
                    // short.
                    const QString posted = covered || fellBelow ? QString::fromLatin1(payment.amount) : QString();
                    QTest::addRow("%s, %s%s", payment.name, change, elsewhere ? " on another device" : "")
                        << QString::fromLatin1(payment.amount) << payment.confirmed << QString::fromLatin1(change)
                        << elsewhere << posted;
                }
            }
        }
    }
    void aReportedPaymentSettlesOnlyTheBillItPaid() {
        QFETCH(QString, paid);
        QFETCH(bool, confirmed);
        QFETCH(QString, change);
        QFETCH(bool, elsewhere);
        QFETCH(QString, posted);
        // The third argument says that this is not an order paid earlier; the fourth is the
        // cashier's confirmation of an amount that differs from the bill.
        checkout().updatePaymentGatewayInfo(JsonNumber(paid.toLongLong()), true, false, confirmed);
        // An amount short of the bill that the cashier did not confirm is not posted: the refusal says so.
        const bool covered = confirmed || paid.toLongLong() >= qint64(195400);
        // The text depends on the bill as it was at the report, 195400, because the changes below
        // are tried here before the other device's change is loaded.
        const QString frozen = covered ? S::current().billFrozenAfterPayment() : S::current().billFrozenDiffers();
        if (change == QLatin1String("dish cancelled")) {
            QCOMPARE(checkout().changeCancelDish(), std::optional(frozen));
            QCOMPARE(checkout().removeDish(state().products.first(), 1, false), std::optional(frozen));
            QList<ProductCheckoutModel> marked = state().products.mid(0, 1);
            marked.first().quantityCancel = -1;
            QCOMPARE(settle(checkout().cancelDishInOrder(QStringLiteral("Khách đổi món"), {}, marked)).value,
                     std::optional(CancelDishInOrderStatus::error));
            QCOMPARE(state().messageError, frozen);
            QVERIFY(m_fixture.backend().requestsTo(kConfirmPath).isEmpty());
            if (elsewhere) {
                // The other device's change reaches the checkout only through the order it reads,
                // so the served order is altered and then loaded again. A refused local change
                // cannot block that.
                m_fixture.serveSampleOrder([](Json& reply) { reply["data"][0]["order_item"][0]["quantity"] = 1; });
                m_fixture.load();
            }
        } else if (change == QLatin1String("code or policy changed")) {
            QCOMPARE(settle(checkout().addCoupon(QStringLiteral("GIAM10"))).value.value_or(AddCouponResult{}).error,
                     std::optional(frozen));
            QCOMPARE(checkout().onToggleCustomerPolicy(recordFromJson<CustomerPolicyModel>(stalenessCoupon("K1", 1))),
                     std::optional(frozen));
            if (elsewhere) {
                QByteArray bill = fixture(QStringLiteral("restaurant/data_bill.json"));
                // The loaded bill falls from 195400 to 176100 while the payment stays as reported,
                // which makes even the unconfirmed 190000 enough.
                bill.replace("\"total_price_final\": 195400", "\"total_price_final\": 176100");
                m_fixture.backend().routeJson("GET", kDataBillPath, bill);
                QVERIFY(settle(checkout().loadPriceDataBill()).done);
            }
        }
        const std::optional<OperationFailure> outcome = pay();
        if (posted.isEmpty()) {
            // The refusal names both amounts: what was taken and the total of the bill now loaded.
            const QString differs =
                S::current().billDiffersFromPayment(formatBillTotal(Json(paid.toLongLong())),
                                                    formatBillTotal(state().priceDataBill.totalPriceFinal.toJson()));
            QCOMPARE(outcome, failedWith(differs));
            QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
            QVERIFY(!checkout().isPaid());
            // The guest's money is still recorded with the order, so a later checkout can settle
            // it.
            QVERIFY(kept_payment::find(15));
            // What the page says of its frozen bill is the way on that is left, not the refused "Complete payment".
            QCOMPARE(checkout().refuseFrozenBill(), std::optional(S::current().billFrozenDiffers()));
            return;
        }
        QCOMPARE(outcome, std::nullopt);
        // The second press is refused by the checkout itself, and the count of one request shows
        // that it did not reach the back end.
        QCOMPARE(pay(), failedWith(S::current().bill_already_paid()));
        QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
        const Json body = sentBill();
        // The amount taken goes out, whatever the bill has become: 190000 stays 190000 over a bill
        // of 176100.
        QCOMPARE(dumpJson(body["total_payment_completed"]), posted);
        QCOMPARE(body["status_payment_completed"].get<int>(), 1);
        QVERIFY(!kept_payment::find(15));
    }

    // The guest paid 195.400 đ for a bill that has become 176.100 đ: that bill is not posted, and the payment stays
    // with the order.
    void aBillThatDiffersFromWhatWasChargedIsNotPosted() {
        PaymentMethod transfer;
        transfer.key = 2;
        transfer.name = QStringLiteral("Chuyển khoản");
        // The method is chosen before the report, since the report freezes it and the kept record
        // stores the method chosen by then.
        checkout().changePaymentMethod(transfer);
        // The amount reported is 176100 while the loaded bill is 195400. It is 19300 short and no
        // confirmation is passed, so the post is refused before anything is sent.
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(176100)), true);
        QCOMPARE(pay(), failedWith(S::current().billDiffersFromPayment(formatBillTotal(Json(176100)),
                                                                       formatBillTotal(Json(195400)))));
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        QVERIFY(!checkout().isPaid());
        const std::optional<ReportedPaymentModel> kept = kept_payment::find(15);
        QVERIFY(kept);
        QCOMPARE(kept->amount, std::optional(JsonNumber(qint64(176100))));
        QCOMPARE(kept->method, std::optional(transfer));
        // The record carries the time of the report by the fixture's clock, which the refused
        // payment has not moved on.
        QCOMPARE(kept->reportedAt, m_fixture.clock->now());
    }

    // A payment kept on one server is that server's: the order of the same id on another server opens neither
    // frozen nor asked about, and its bill is posted as a bill of its own; the payment is named when staff change
    // server and is still kept on the first one.
    void aKeptPaymentStaysWithItsServer() {
        const QString before = LocalStorage::getApiUrl();
        const QString first = QStringLiteral("http://10.0.0.21:8000");
        // The address has to be set before the report, because a payment is kept under the server
        // in force at that moment.
        LocalStorage::setApiUrl(first);
        checkout().changePaymentMethod(PaymentMethod{.key = 2, .name = QStringLiteral("Chuyển khoản")});
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(200000)), true);
        QVERIFY(keptPaymentListed());
        QVERIFY(pendingChangesNotice().contains(
            pendingChangeName(S::current().pending_reported_payment(), orderNamedById(15))));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.22:8000"));
        // A new checkout is needed: the one that took the report still has the payment in its
        // state, whatever the address says.
        reopen();
        QVERIFY(!checkout().billFrozen());
        QVERIFY(!state().totalPaymentGateway);
        QVERIFY(!state().paymentMethodSelected);
        QVERIFY(!state().unscopedPayment);
        QVERIFY(!keptPaymentListed());
        // A change of the guests goes through, which a frozen bill would refuse.
        QCOMPARE(checkout().changeNumberOfPeople(3, 0), std::nullopt);
        QCOMPARE(pay(), std::nullopt);
        // The bill goes out as an ordinary one, with its own total of 195400 and no completed
        // payment; nothing of the 200000 kept for the other server is in it.
        const Json body = sentBill();
        QCOMPARE(body["status_payment_completed"].get<int>(), 0);
        QCOMPARE(dumpJson(body["total_payment_completed"]), QStringLiteral("195400"));
        LocalStorage::setApiUrl(first);
        QCOMPARE(kept_payment::find(15)->amount, std::optional(JsonNumber(qint64(200000))));
        // `forget` works on the current server, so the payment is dropped while the first address
        // is still set. After the address is put back, the clean-up would no longer reach it.
        kept_payment::forget(15);
        LocalStorage::setApiUrl(before);
    }

    // A payment an earlier version kept by the order's id alone is named to the cashier and applies only once the
    // cashier says it is this order's; otherwise nothing of it applies and it stays listed.
    void aPaymentKeptWithoutItsServerWaitsForTheCashier_data() {
        QTest::addColumn<bool>("here");
        QTest::newRow("this order's") << true;
        QTest::newRow("not this order's") << false;
    }
    void aPaymentKeptWithoutItsServerWaitsForTheCashier() {
        QFETCH(bool, here);
        const ReportedPaymentModel old{.orderId = 15,
                                       .amount = JsonNumber(qint64(195400)),
                                       .method = PaymentMethod{.key = 2, .name = QStringLiteral("Chuyển khoản")},
                                       .reportedAt = DateTime::local(2026, 3, 4, 20, 10)};
        // Written directly under the key that holds only the order's id, since the checkout's own
        // way of keeping a payment would store it with the server.
        LocalStorage::writePendingChanges(
            {{settings::reportedPaymentOf(15), QByteArray::fromStdString(recordToJson(old).dump())}});
        QVERIFY(keptPaymentListed());
        m_fixture.load();
        // The load only puts the payment up as a question. Until it is answered the bill is not
        // frozen and no amount is taken over.
        QCOMPARE(state().unscopedPayment, std::optional(old));
        QVERIFY(!checkout().billFrozen());
        QVERIFY(!state().totalPaymentGateway);
        checkout().answerUnscopedPayment(here);
        QVERIFY(!state().unscopedPayment);
        QCOMPARE(checkout().billFrozen(), here);
        // A yes moves the record from the entry without a server to one that belongs to this
        // server. A no leaves it where it was, so exactly one of the two look-ups finds it.
        QCOMPARE(kept_payment::find(15).has_value(), here);
        QCOMPARE(kept_payment::findUnscoped(15).has_value(), !here);
        QVERIFY(keptPaymentListed());
        // Loaded again, the answer holds: not asked again, and applied only where it was said to belong.
        m_fixture.load();
        QVERIFY(!state().unscopedPayment);
        QCOMPARE(checkout().billFrozen(), here);
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(sentBill()["status_payment_completed"].get<int>(), here ? 1 : 0);
        // True in both rows: a payment taken over is dropped once its bill is posted, and one that
        // was turned down never became this server's.
        QVERIFY(!kept_payment::find(15));
        // In the "not this order's" row the old entry is still there after the post and has to be
        // removed.
        LocalStorage::writePendingChanges({{settings::reportedPaymentOf(15), std::nullopt}});
    }

    // The reported payment is kept with the order until its bill is posted: a checkout opened again still has it.
    void aReportedPaymentIsKeptUntilItsBillIsPosted() {
        checkout().changePaymentMethod(PaymentMethod{.key = 2, .name = QStringLiteral("Chuyển khoản")});
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        const std::shared_ptr<CheckoutNotifier> first = m_fixture.checkout;
        m_fixture.closePage();
        QTRY_VERIFY(first->isDisposed());
        Subscription reopened = m_fixture.container->listen(checkoutProvider, [](const auto&) {});
        m_fixture.checkout = m_fixture.container->read(checkoutProvider);
        QVERIFY(m_fixture.checkout != first);
        // Checked before the load: the new notifier knows nothing of the payment yet, so what it
        // shows afterwards can only come from storage.
        QVERIFY(!state().statusPaymentGateway);
        m_fixture.load();
        QVERIFY(state().statusPaymentGateway);
        QCOMPARE(state().totalPaymentGateway, std::optional(JsonNumber(qint64(195400))));
        QCOMPARE(state().paymentMethodSelected->key, qint64(2));
        QVERIFY(checkout().billFrozen());
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(dumpJson(sentBill()["total_payment_completed"]), QStringLiteral("195400"));
        QVERIFY(!kept_payment::find(15));
    }

    // Once the payment server took the money, a bill printer look-up that fails or finds none does not stop the
    // bill: the back end prints it, and the cashier is told to print it again.
    void aReportedPaymentIsPostedWhateverThePrinterLookUpSays_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("printers");
        QTest::newRow("look-up fails") << 500 << QByteArray("null");
        QTest::newRow("no printer") << 200 << QByteArray("[]");
    }
    void aReportedPaymentIsPostedWhateverThePrinterLookUpSays() {
        QFETCH(int, status);
        QFETCH(QByteArray, printers);
        Json listed = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        listed["data"]["ip_order"] = Json::parse(printers.toStdString());
        // The open orders and the printers come from the same address and differ only in the
        // `printer_type` parameter. Only the printer look-up gets the row's status; the reading of
        // the orders goes on working.
        m_fixture.backend().route("GET", kOrdersPath, [listed, status](const RecordedRequest& request) {
            if (!request.query.hasQueryItem(QStringLiteral("printer_type")))
                return FakeReply::json(QByteArray::fromStdString(listed.dump()));
            return FakeReply{.status = status, .body = QByteArray::fromStdString(listed.dump())};
        });
        // Without a report the look-up's failure stops the payment, as before.
        QVERIFY(pay().has_value());
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
        QVERIFY(checkout().isPaid());
        // Different from a silent printer, which is known by name: here the look-up gave none, so
        // the notice can only say that the printer is unknown.
        QVERIFY(checkout().billPrinterUnknown());
        QCOMPARE(afterPaymentNotice(checkout()), std::optional(S::current().bill_printer_unknown_after_payment()));
    }

    void aBillThatIsNotAcceptedKeepsTheAids_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // A 200 that does not say "1" is not understood: whether the bill was taken is not known.
        const QString unread = S::current().request_still_checking();
        QTest::newRow("true") << 200 << QByteArray("true") << unread;
        QTest::newRow("empty") << 200 << QByteArray() << unread;
        QTest::newRow("two") << 200 << QByteArray("2") << unread;
        // A 400 with a message is a clear refusal, so the cashier reads the back end's own words
        // and not that the bill is still being checked.
        QTest::newRow("refused with the back end's message")
            << 400 << QByteArray(R"({"message":"Bàn đang khoá"})") << QStringLiteral("Bàn đang khoá");
        QTest::newRow("no answer, still open") << 500 << QByteArray("{}") << S::current().request_still_checking();
    }
    void aBillThatIsNotAcceptedKeepsTheAids() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        // A checked dish and a bill photo are stored before the post. They are the cashier's
        // working aids and may go only once the bill is known to be paid.
        LocalStorage::updateCheckFoods(15, 101);
        const QString picture = ownPicture("abc");
        checkout().updateImageBill(ImageNoteLocal{QString(), picture});
        m_fixture.backend().route("POST", kBillPath, billReply(status, reply));
        QCOMPARE(pay(), failedWith(text));
        QCOMPARE(state().event, CheckoutEvent::normal);
        QCOMPARE(LocalStorage::getCheckFoods().size(), 1);
        QCOMPARE(LocalStorage::getImageByOrder(15).size(), 1);
        QVERIFY(QFile::exists(picture));
    }

    void aPaidBillStaysPaidWhenTheCleanUpFails() {
        // A stored list that cannot be read; the token lives in the secret store, which reopening forgets.
        const QString token = LocalStorage::getToken();
        m_fixture.settings().store(QStringLiteral("policy_for_checkout"), QStringLiteral("{}"));
        wait(LocalStorage::setToken(token));
        LocalStorage::updateCheckFoods(15, 101);
        // A mark of another order. After the payment one entry must be left, so only those of
        // order 15 may be cleared, although another part of the clean-up fails.
        LocalStorage::updateCheckFoods(16, 101);
        const QString own = ownPicture("abc");
        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("a"), own});
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(state().event, CheckoutEvent::normal);
        QCOMPARE(LocalStorage::getCheckFoods().size(), 1);
        QVERIFY(state().imageBills.isEmpty());
        QVERIFY(LocalStorage::getImageByOrder(15).isEmpty());
        QVERIFY(!QFile::exists(own));
    }

    void aSecondPaymentIsRefusedWhileOneRunsAndOnceItIsPaid() {
        m_fixture.backend().route("POST", kBillPath,
                                  FakeReply{.body = "1", .contentType = "text/plain", .delayMs = 300});
        // The call runs up to its first wait and returns a task, so this payment is under way
        // while the next line tries a second one. The delay of 300 ms in the reply keeps it open
        // long enough.
        auto first = checkout().postBill(paymentBillLines());
        QCOMPARE(pay(), failedWith(S::current().paymentRunning()));
        QCOMPARE(settle(std::move(first)).value, kNoFailure);
        QVERIFY(checkout().isPaid());
        QCOMPARE(pay(), failedWith(S::current().bill_already_paid()));
        QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
    }

    void aFailedPostIsSettledByReadingTheOrderAgain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("reread");
        QTest::addColumn<int>("reads");
        QTest::addColumn<QString>("text");
        // reread: 0 the order is still open, 1 it is no longer listed, 2 the list cannot be read.
        // reads: how often the open orders are read again after the post.
        const S& s = S::current();
        // An order still open proves nothing either way: one read tells which text the cashier gets.
        QTest::newRow("no answer, still open") << 500 << QByteArray("{}") << 0 << 1 << s.request_still_checking();
        QTest::newRow("no answer, no longer listed: never taken as paid")
            << 500 << QByteArray("{}") << 1 << 1 << s.bill_may_have_been_posted();
        // A list that cannot be read is tried again, three reads in all, before the cashier is
        // told that the bill is still being checked.
        QTest::newRow("no answer, list unreadable") << 500 << QByteArray("{}") << 2 << 3 << s.request_still_checking();
        QTest::newRow("answered 500 with the back end's message, no longer listed")
            << 500 << QByteArray(R"({"message":"Server Error"})") << 1 << 1
            << s.bill_may_have_been_posted() + "\n" + s.server_said(QStringLiteral("Server Error"));
        QTest::newRow("not one, closed: not known, never refused")
            << 200 << QByteArray("true") << 1 << 1 << s.bill_may_have_been_posted();
        // A refusal with a message settles the matter by itself: no read of the order follows,
        // even though the order is closed here.
        QTest::newRow("refused with the back end's message, closed")
            << 400 << QByteArray(R"({"message":"Hoá đơn đã in"})") << 1 << 0 << QStringLiteral("Hoá đơn đã in");
    }
    void aFailedPostIsSettledByReadingTheOrderAgain() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, reread);
        QFETCH(int, reads);
        QFETCH(QString, text);
        const Json listed = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        // Shared through a pointer because the handler holds its own copies of what it captures;
        // the test has to see the count that the handler raises. It starts after `init`, so the
        // reads of the first load are not in it.
        auto read = std::make_shared<int>(0);
        m_fixture.backend().route("GET", kOrdersPath, [listed, reread, read](const RecordedRequest& request) {
            // The printers of the order come from the same address.
            if (request.query.hasQueryItem(QStringLiteral("printer_type")))
                return FakeReply::json(dumpJson(listed).toUtf8());
            ++*read;
            if (reread == 2)
                return FakeReply{.status = 500, .body = "{}"};
            Json open = listed;
            // Takes the first order off the served list, so the order being paid is no longer
            // found among the open ones.
            if (reread == 1)
                open["data"]["user_using"].erase(0);
            return FakeReply::json(dumpJson(open).toUtf8());
        });
        m_fixture.backend().route("POST", kBillPath, billReply(status, reply));
        LocalStorage::updateCheckFoods(15, 101);
        const QString picture = ownPicture("abc");
        checkout().updateImageBill(ImageNoteLocal{QString(), picture});
        QCOMPARE(pay(), failedWith(text));
        QCOMPARE(*read, reads);
        // Nothing counts as paid without the back end's word: the aids and the photo stay.
        QVERIFY(!checkout().isPaid());
        QCOMPARE(LocalStorage::getCheckFoods().size(), 1);
        QCOMPARE(LocalStorage::getImageByOrder(15).size(), 1);
        QVERIFY(QFile::exists(picture));
        QCOMPARE(state().event, CheckoutEvent::normal);
        // While the bill is pending, the next press reads it back and posts nothing; a refused one is posted again.
        const bool pending = reads > 0;
        QVERIFY(pay().has_value());
        QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), pending ? 1 : 2);
        QCOMPARE(*read > reads, pending);
    }

    void theBillIsPostedForTheOrderItOpenedFor() {
        // The selection moves to another order after the checkout was opened; the bill must still
        // carry the order, and the table name, that it was opened for.
        m_fixture.selection->changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        QCOMPARE(state().order.id, 15);
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(sentBill()["order_id"].get<qint64>(), 15);
        QCOMPARE(sentBill()["order"]["table_name"].get<std::string>(), std::string("Bàn 1"));
    }

    void aChangedDiscountInputMakesTheBillStale_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stale");
        QTest::newRow("a coupon removed") << QStringLiteral("remove") << true;
        QTest::newRow("a policy chosen") << QStringLiteral("policy") << true;
        QTest::newRow("another customer") << QStringLiteral("customer") << true;
        QTest::newRow("guests with a per-guest coupon") << QStringLiteral("guests per guest") << true;
        QTest::newRow("guests without one") << QStringLiteral("guests") << false;
        QTest::newRow("a note") << QStringLiteral("note") << false;
    }
    void aChangedDiscountInputMakesTheBillStale() {
        QFETCH(QString, change);
        QFETCH(bool, stale);
        const bool perGuest = change == QStringLiteral("guests per guest");
        m_fixture.serveSampleOrder([perGuest](Json& reply) {
            // The two guest rows differ only in the first coupon's kind, 6 or 1, so only that
            // coupon can explain why one bill becomes stale and the other does not.
            reply["coupons"] = Json::array({stalenessCoupon("C1", perGuest ? 6 : 1), stalenessCoupon("C2", 1)});
        });
        m_fixture.load();
        // Makes sure of the starting point: a bill already stale here would hide whether the
        // change did it.
        QVERIFY(checkout().billIsCurrent());
        if (change == QStringLiteral("remove")) {
            QCOMPARE(settle(checkout().removeCoupon(state().coupons.first(), false)).value, kNoText);
        } else if (change == QStringLiteral("policy")) {
            checkout().onToggleCustomerPolicy(recordFromJson<CustomerPolicyModel>(stalenessCoupon("K1", 1)));
        } else if (change == QStringLiteral("customer")) {
            m_fixture.backend().routeJson(
                "POST", kFindCustomerPath,
                R"({"data":{"status":200,"customer":{"id":8,"name":"Lê Bình","phoneNumber":"0900000008"},"data":[]}})");
            QCOMPARE(settle(checkout().findCustomer(QStringLiteral("0900000008"))).value,
                     std::optional<FindCustomerStatus>(FindCustomerStatus::success));
        } else if (change.startsWith(QStringLiteral("guests"))) {
            // Both guest rows come here, as the branch looks only at how the name begins.
            checkout().changeNumberOfPeople(4, std::nullopt);
        } else {
            checkout().changeNote(QStringLiteral("Khách quen"));
        }
        QCOMPARE(checkout().billIsCurrent(), !stale);
        // Counted before the press, so that the one application started by the refusal can be told
        // from earlier ones.
        const auto applied = m_fixture.backend().requestsTo(kPolicyPath).size();
        const std::optional<OperationFailure> first = pay();
        if (!stale) {
            QCOMPARE(first, std::nullopt);
            return;
        }
        QCOMPARE(first, failedWith(S::current().billNotUpdatedForOffer()));
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        // The refusal applies the new inputs and loads the bill; then the payment goes through.
        QTRY_COMPARE(m_fixture.backend().requestsTo(kPolicyPath).size(), applied + 1);
        // A second press would be refused as long as the bill is stale, so the reload started by
        // the refusal is waited for first.
        QTRY_VERIFY(checkout().billIsCurrent());
        QCOMPARE(pay(), std::nullopt);
    }

    void aPaymentTheServerReportedIsPostedOverAStaleBill() {
        // Chosen before the report, because afterwards a change of policy is refused and the bill
        // could not be made stale this way. The guest has already paid, so the bill is posted as
        // it is.
        checkout().onToggleCustomerPolicy(recordFromJson<CustomerPolicyModel>(stalenessCoupon("K1", 1)));
        QVERIFY(!checkout().billIsCurrent());
        checkout().updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(sentBill()["status_payment_completed"].get<int>(), 1);
        QCOMPARE(dumpJson(sentBill()["total_payment_completed"]), QStringLiteral("195400"));
    }

    void aBillPaidAfterThePageClosedIsStillPaid() {
        LocalStorage::updateCheckFoods(15, 101);
        const QString own = ownPicture("abc");
        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("a"), own});
        m_fixture.backend().route("POST", kBillPath, FakeReply{.body = "1", .contentType = "text/plain", .held = true});
        // Taken while the page is open, so the end of the notifier can be watched without holding
        // on to it.
        const DisposalFlag flag = checkout().disposalFlag();
        auto paying = checkout().postBill(paymentBillLines());
        // The page may close only after the post has arrived at the back end; closing it earlier
        // would test a payment that was never sent.
        QTRY_COMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
        m_fixture.closePage();
        QTRY_VERIFY(flag.isDisposed());
        m_fixture.backend().releaseHeldReplies();
        QCOMPARE(settle(std::move(paying)).value, kNoFailure);
        // The clean-up after a paid bill has to work without the page: the marks, the stored
        // photos and the app's picture file go all the same.
        QVERIFY(LocalStorage::getCheckFoods().isEmpty());
        QVERIFY(LocalStorage::getImageByOrder(15).isEmpty());
        QVERIFY(!QFile::exists(own));
    }

    // The payment flow keeps the checkout it pays: a bill paid after the page closed reads as paid there.
    void aBillPaidAfterThePageClosedReadsAsPaid() {
        m_fixture.backend().route("POST", kBillPath, FakeReply{.body = "1", .contentType = "text/plain", .held = true});
        // This pointer is what keeps the notifier readable after the page is gone, so that
        // `isPaid` can be asked at the end.
        const std::shared_ptr<CheckoutNotifier> paying = m_fixture.checkout;
        auto posting = paying->postBill(paymentBillLines());
        QTRY_COMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
        m_fixture.closePage();
        QTRY_VERIFY(paying->isDisposed());
        m_fixture.backend().releaseHeldReplies();
        QCOMPARE(settle(std::move(posting)).value, kNoFailure);
        QVERIFY(paying->isPaid());
    }

    void aBillNotLoadedAfterTheLastApplicationIsNotPaid() {
        m_fixture.backend().route("POST", kPolicyPath, FakeReply{.status = 500, .body = "{}"});
        QVERIFY(settle(checkout().applyCustomerPolicy()).done);
        // Used to show that the refusal comes first: no printer look-up is made for a bill that
        // cannot be posted anyway.
        const auto printerRequests = m_fixture.backend().requestsTo(kOrdersPath).size();
        const std::optional<OperationFailure> refused = pay();
        QCOMPARE(refused, failedWith(S::current().billNotUpdatedForOffer()));
        QCOMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), printerRequests);
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        // The refusal applies the policies again; once they and the bill are in, the payment goes through.
        QTRY_COMPARE(m_fixture.backend().requestsTo(kPolicyPath).size(), 2);
        // The application started by the refusal has to end in its error before the route is
        // changed; otherwise it could pick up the good answer and overlap with the one started
        // below.
        QTRY_COMPARE(state().event, CheckoutEvent::applyPolicyErrorRetry);
        m_fixture.servePolicyResults(Json::array());
        QVERIFY(settle(checkout().applyCustomerPolicy()).done);
        QCOMPARE(pay(), std::nullopt);
    }

    // A bill that failed to load is loaded again before it is paid. Once the guest has paid, the payment is not
    // compared with a bill that never loaded (the checkout opened again while the back end failed): the cashier is
    // told the bill is loading, not that it differs, and the bill goes once it is in.
    void aBillLoadThatFailedIsLoadedAgainBeforePaying_data() {
        QTest::addColumn<bool>("paid");
        QTest::newRow("before the guest paid") << false;
        QTest::newRow("the guest paid, checkout opened again") << true;
    }
    void aBillLoadThatFailedIsLoadedAgainBeforePaying() {
        QFETCH(bool, paid);
        m_fixture.backend().route("GET", kDataBillPath, FakeReply{.status = 500, .body = "{}"});
        if (paid) {
            checkout().updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
            // The report is stored, then the checkout opens anew while the bill's address still
            // fails. That gives a frozen payment with no bill to compare it with.
            reopen();
            QVERIFY(checkout().billFrozen());
        } else {
            QVERIFY(settle(checkout().loadPriceDataBill()).done);
        }
        QCOMPARE(state().priceDataBillState, PageStateInitializeCommon::error);
        m_fixture.backend().routeJson("GET", kDataBillPath, "restaurant/data_bill.json");
        const QString notLoaded =
            paid ? S::current().billNotLoadedAfterPayment() : S::current().billNotUpdatedForOffer();
        QCOMPARE(pay(), failedWith(notLoaded));
        QVERIFY(m_fixture.backend().requestsTo(kBillPath).isEmpty());
        // No load is asked for here: the refused press started it. Once the bill is in, the same
        // press goes through.
        QTRY_COMPARE(state().priceDataBillState, PageStateInitializeCommon::success);
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(dumpJson(sentBill()["total_payment_completed"]), QStringLiteral("195400"));
        QCOMPARE(sentBill()["status_payment_completed"].get<int>(), paid ? 1 : 0);
    }

    void photosAreAddedRemovedAndNoted() {
        const QString own = ownPicture("abc");
        const QString users = usersPicture("xyz");
        const ImageNoteLocal ownPhoto{QStringLiteral("a"), own};
        const ImageNoteLocal usersPhoto{QStringLiteral("b"), users};
        checkout().updateImageBill(ownPhoto);
        checkout().updateImageBill(usersPhoto);
        // The same path with another note is a second photo.
        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("c"), own});
        QCOMPARE(state().imageBills.size(), 3);
        // The change goes by the path, so both entries of the app's picture, the first and the
        // third, get the note "d", while the user's photo keeps its own.
        checkout().changeNoteImageBill(ownPhoto, QStringLiteral("d"));
        QCOMPARE(state().imageBills.at(0).note, QStringLiteral("d"));
        QCOMPARE(state().imageBills.at(2).note, QStringLiteral("d"));
        QCOMPARE(LocalStorage::getImageByOrder(15), state().imageBills);

        // Passing a photo that is already listed, with the same path and note, takes it off: three
        // entries become two. The picture lies outside the app's folder, so its file stays.
        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("b"), users});
        QCOMPARE(state().imageBills.size(), 2);
        QVERIFY(QFile::exists(users));
        // The note has to be "d" by now for the photo to match. Two equal entries are left at this
        // point and one of them goes, which makes the count one.
        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("d"), own});
        QCOMPARE(state().imageBills.size(), 1);
        QVERIFY(!QFile::exists(own));
        QCOMPARE(LocalStorage::getImageByOrder(15), state().imageBills);

        checkout().updateImageBill(ImageNoteLocal{QStringLiteral("b"), users});
        // Clearing empties the state and the stored list together, and again leaves the user's own
        // file in place.
        checkout().clearImageBill();
        QVERIFY(state().imageBills.isEmpty());
        QVERIFY(LocalStorage::getImageByOrder(15).isEmpty());
        QVERIFY(QFile::exists(users));
    }

    void storedPhotosThatAreNotTheAppsAreDroppedAtTheLoad() {
        const ImageNoteLocal own{QStringLiteral("a"), ownPicture("abc")};
        const ImageNoteLocal users{QStringLiteral("b"), usersPicture("xyz")};
        const ImageNoteLocal gone{QStringLiteral("c"), BillPhotoFolder::path() + QStringLiteral("/gone.jpg")};
        // Three stored photos for three cases: one in the app's folder, one outside it, and one in
        // the app's folder whose file does not exist. Only the first may stay, so two are counted
        // as dropped.
        LocalStorage::updateImageByOrder(15, {own, users, gone});
        m_fixture.load();
        QCOMPARE(state().imageBills, QList{own});
        QCOMPARE(state().droppedImageBills, qint64(2));
        QCOMPARE(LocalStorage::getImageByOrder(15), QList{own});
        // A photo that is dropped from the list because it is not the app's must not lose its
        // file.
        QVERIFY(QFile::exists(users.path));
        QCOMPARE(pay(), std::nullopt);
        QCOMPARE(sentBill()["files"].size(), size_t(1));
    }

    void anUnchangedNoteWritesNothing() {
        const ImageNoteLocal photo{QStringLiteral("a"), ownPicture("abc")};
        checkout().updateImageBill(photo);
        // The stored list is deleted behind the checkout's back, so any write, even of the same
        // photos, would bring it back and be seen.
        LocalStorage::deleteImageByOrder(15);
        checkout().changeNoteImageBill(photo, QStringLiteral("a"));
        QVERIFY(LocalStorage::getImageByOrder(15).isEmpty());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code that
// moc generates for it is included after it.
ZANTHOR_TEST(CheckoutPaymentTest)
#include "tst_checkout_payment.moc"
