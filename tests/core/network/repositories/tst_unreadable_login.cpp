/*
 * Makes one call to each listed repository method while the stored login cannot be read, and
 * checks that all of them fail in the same way. A row of the data table names a method and the log
 * action it reports under; callOf turns the name into a closure, and endingOf runs it and notes
 * how it ended. The test then counts what reached the fixture's backend, telling reports apart by
 * their heading. The repositories share the fixture's client and stored data, so the login has to
 * be spoilt before a row makes its call.
 */
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "core/network/repositories/coupon_repository_impl.h"
#include "core/network/repositories/customer_repository_impl.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/network/repositories/restaurant_repository_impl.h"

#include <functional>

using zanthor::test::appExceptionText;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

// How a call ended: thrown by the call itself, or with the failure of its task.
struct Ending {
    // True when an exception left the call before any task came back. The test requires false: a
    // caller that handles errors where it awaits the task would miss one thrown earlier.
    bool thrownAtCall = false;
    // Null when neither the call nor its task failed.
    std::exception_ptr failure;
};

// Drops the result type, so that calls returning different tasks fit the one Call signature. T has
// to be written out by the caller, because it cannot be deduced from a lambda passed as a
// std::function.
template <typename T>
Ending endingOf(const std::function<QCoro::Task<T>()>& call) {
    try {
        // Only an exception from before the task exists should end in the catch below; the failure
        // of the task itself comes back as a value from settle.
        auto task = call();
        return Ending{.thrownAtCall = false, .failure = settle(std::move(task)).failure};
    } catch (...) {
        // std::current_exception keeps the exception alive after the handler ends, so the test can
        // still read its text.
        return Ending{.thrownAtCall = true, .failure = std::current_exception()};
    }
}

// Sets the id alone and leaves the other fields at their defaults. The same id, 15, is used for
// the bill in bankParam.
OrderModel loginOrder() {
    OrderModel order;
    order.id = 15;
    return order;
}

ApiBankParam bankParam() {
    return ApiBankParam{.order = OrderDataBill{.id = 15, .code = QString(), .tableName = QStringLiteral("Bàn 3")},
                        .totalBill = 130000};
}

// Counts the reports that begin with the heading of the action. Matching at the start keeps a
// display name that merely appears further down in a report from being counted.
int reportsNaming(const QStringList& reports, AppLogAction action) {
    const QString start = QStringLiteral("*🐛 ") + appLogActionDisplayName(action) + QStringLiteral("* - ");
    // std::count_if returns a signed iterator difference; the cast gives the int that the
    // comparisons with 1 use.
    return static_cast<int>(
        std::count_if(reports.begin(), reports.end(), [&](const QString& report) { return report.startsWith(start); }));
}

} // namespace

// Repository methods over a stored login that cannot be read.
class TestUnreadableLogin : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // The repositories are declared after fx because members are built in declaration order and
    // these take their arguments from it. They live as long as the test object, so the same four
    // serve every row.
    OrderRepositoryImpl orders{fx.client(), fx.storedData(), fx.ping()};
    CustomerRepositoryImpl customers{fx.client(), fx.storedData()};
    CouponRepositoryImpl coupons{fx.client(), fx.storedData()};
    RestaurantRepositoryImpl restaurants{fx.client(), fx.storedData()};

    using Call = std::function<Ending()>;

    // Builds the whole table on each call and copies one closure out. The closures capture this
    // alone, so the returned one stays usable after the table is gone.
    Call callOf(const QString& method) {
        const QHash<QString, Call> calls{
            {"createAndUpdateOrder",
             [this] {
                 return endingOf<CreateOrderResponse>([this] {
                     return orders.createAndUpdateOrder({4}, loginOrder(), std::nullopt, true, std::nullopt);
                 });
             }},
            {"processOrder",
             [this] {
                 return endingOf<ProcessOrderResponse>(
                     [this] { return orders.processOrder(loginOrder(), QString(), {}, 0.0); });
             }},
            {"cancelDishInOrder",
             [this] {
                 return endingOf<ProcessOrderResponse>(
                     [this] { return orders.cancelDishInOrder(QStringLiteral("x"), loginOrder(), {}, 0.0); });
             }},
            {"payment",
             [this] {
                 return endingOf<bool>([this] { return orders.payment(PaymentParam{.order = loginOrder()}); });
             }},
            {"getOrderToOnline",
             [this] {
                 return endingOf<QList<O2OOrderModel>>([this] { return orders.getOrderToOnline(); });
             }},
            {"updateStatusRequestOrderO2O",
             [this] {
                 // T is void because this task has no result; Ending needs nothing but the
                 // failure.
                 return endingOf<void>(
                     [this] { return orders.updateStatusRequestOrderO2O(QString(), 15, JsonValue(Json(9)), {}, 1); });
             }},
            {"getO2OCustomerInfo",
             [this] {
                 return endingOf<QList<O2oCustomerInfoModel>>([this] { return orders.getO2OCustomerInfo(15); });
             }},
            {"getChatMessages",
             [this] {
                 return endingOf<QList<ChatMessageModel>>([this] { return orders.getChatMessages(15, 12); });
             }},
            {"findCustomer",
             [this] {
                 return endingOf<CustomerResponse>(
                     [this] { return customers.findCustomer(loginOrder(), QStringLiteral("0903123456")); });
             }},
            {"applyPolicy",
             [this] {
                 return endingOf<ApplyPolicyResponse>([this] {
                     return customers.applyPolicy(ApplyPolicyParam{.numberOfAdults = 1, .order = loginOrder()});
                 });
             }},
            {"getCouponByCode",
             [this] {
                 return endingOf<CouponResponse>(
                     [this] { return coupons.getCouponByCode(QStringLiteral("SALE"), loginOrder(), 1, 0); });
             }},
            {"getBanks",
             [this] {
                 return endingOf<QList<UserBankModel>>([this] { return restaurants.getBanks(bankParam()); });
             }},
            {"getQrDynamicPayment",
             [this] {
                 return endingOf<QrDynamicPaymentResponse>(
                     [this] { return restaurants.getQrDynamicPayment(bankParam(), QStringLiteral("VCB"), 3); });
             }},
            {"getPaymentGateway",
             [this] {
                 return endingOf<PaymentGatewayResponse>(
                     [this] { return restaurants.getPaymentGateway(bankParam(), 3); });
             }},
        };
        // An unknown name gives an empty std::function, and calling that throws
        // std::bad_function_call. A new row therefore needs an entry here with exactly the same
        // spelling.
        return calls.value(method);
    }

private slots:
    // QTest runs this before each data row, so every method meets a newly stored unreadable login.
    void init() {
        fx.init();
        fx.storeUnreadableLogin();
    }
    void cleanup() { fx.cleanup(); }

    // The failure to read the login is the method's own: one AppException from its task and one report of
    // its action, no request sent.
    void failsInsideTheFrame_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("action");
        const auto row = [](const char* method, AppLogAction action) {
            QTest::newRow(method) << QString::fromLatin1(method) << static_cast<int>(action);
        };
        // The action is written out because it does not always follow from the method's name:
        // cancelDishInOrder reports as cancelDish, getBanks as getBankPayment and
        // getQrDynamicPayment as getBankGenerateQrCode.
        row("createAndUpdateOrder", AppLogAction::createAndUpdateOrder);
        row("processOrder", AppLogAction::processOrder);
        row("cancelDishInOrder", AppLogAction::cancelDish);
        row("payment", AppLogAction::payment);
        row("getOrderToOnline", AppLogAction::getOrderToOnline);
        row("updateStatusRequestOrderO2O", AppLogAction::updateStatusRequestOrderO2O);
        row("getO2OCustomerInfo", AppLogAction::getO2oCustomerInfo);
        row("getChatMessages", AppLogAction::getChatMessages);
        row("findCustomer", AppLogAction::findCustomer);
        row("applyPolicy", AppLogAction::applyPolicy);
        row("getCouponByCode", AppLogAction::getCouponByCode);
        row("getBanks", AppLogAction::getBankPayment);
        row("getQrDynamicPayment", AppLogAction::getBankGenerateQrCode);
        row("getPaymentGateway", AppLogAction::getPaymentGateway);
    }

    void failsInsideTheFrame() {
        QFETCH(QString, method);
        QFETCH(int, action);
        // Taken before the call, since the last check is about the increase and not the total.
        const qsizetype requestsBefore = fx.backend().requestCount();

        const Ending ending = callOf(method)();

        QVERIFY(!ending.thrownAtCall);
        const QString text = appExceptionText(ending.failure);
        // Looks for the fixed middle of the message, so the type names around it may differ from
        // method to method.
        QVERIFY2(text.contains(QStringLiteral("is not a subtype of type")), qPrintable(text));
        // A report handed over after the method's own; each travels on a connection of its own, so both are
        // awaited by content, in whichever order they arrive.
        fx.client()->report(ErrorLogModel{.action = AppLogAction::general});
        // Waits for at least one report of the action, not exactly one. A duplicate then ends the
        // wait and fails at the exact count below, instead of showing up as a timeout.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList reports = fx.reports();
                return reportsNaming(reports, AppLogAction::general) == 1 &&
                       reportsNaming(reports, static_cast<AppLogAction>(action)) >= 1;
            },
            5000));
        // Read once more, because the list inside the wait is local to the lambda; the three
        // checks below then share one snapshot.
        const QStringList reports = fx.reports();
        QCOMPARE(reportsNaming(reports, static_cast<AppLogAction>(action)), 1);
        // The method's report and the general one. A further report under some other action would
        // pass the count above but fail here.
        QCOMPARE(reports.size(), 2);
        // Reports are requests to the backend too. With 4 requests before the call the total must
        // be 4 + 2 = 6; a seventh would be the method's own request, sent in spite of the failure.
        QCOMPARE(fx.backend().requestCount(), requestsBefore + reports.size());
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in a .cpp file.
ZANTHOR_TEST(TestUnreadableLogin)
#include "tst_unreadable_login.moc"
