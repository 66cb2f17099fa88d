/*
 * Drives the checkout notifier directly, without a page, to test how the order's customer is
 * found, created and detached. Each test routes canned replies on the fake back end, settles the
 * notifier's task, then compares the returned value, the checkout state and the requests sent.
 * Tests that need a customer beforehand call attachCustomer, which loads an order carrying one.
 * The creation tests also cover a second call made during the first and the wording of failures in
 * four languages.
 */
#include "checkout_fixture.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include "base/l10n/intl/locale.h"
#include "base/l10n/l10n.h"

#include <QScopeGuard>

using namespace zanthor::test;

// Lets the status be stored in a QVariant, which is how a test column carries its values to
// QFETCH.
Q_DECLARE_METATYPE(FindCustomerStatus)

// Finding, creating and detaching the customer of the order.
class CheckoutCustomerTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    const CheckoutState& state() { return m_fixture.checkout->state(); }

    // Loads the sample order with customer 7, "Hà", added to the reply. Searches that fail are
    // then seen to keep that name, and detaching has someone to remove.
    void attachCustomer() {
        m_fixture.serveSampleOrder(
            [](Json& reply) { reply["customer"] = Json::parse(R"({"id":7,"name":"Hà","phoneNumber":"0901"})"); });
        m_fixture.load();
    }

private Q_SLOTS:
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    // The last two columns describe the state after the search: the customer's name, which stays
    // "Hà" unless a new one is found, and the number of policies offered.
    void findingACustomer_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<FindCustomerStatus>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("customerName");
        QTest::addColumn<int>("policies");
        const auto json = [](const char* body) {
            return FakeReply{.body = body};
        };
        QTest::newRow("found with policies")
            << json(R"({"data":{"status":1,"customer":{"id":8,"name":"Lan","phoneNumber":"0912"},
                "data":[{"id":"K1","name":"VIP","discount":[]}]}})")
            << FindCustomerStatus::success << QString() << QStringLiteral("Lan") << 1;
        // A reply without the policy list still counts as found, with 0 policies.
        QTest::newRow("found without policies")
            << json(R"({"data":{"status":1,"customer":{"id":8,"name":"Lan","phoneNumber":"0912"}}})")
            << FindCustomerStatus::success << QString() << QStringLiteral("Lan") << 0;
        // An empty array in place of the customer means an unknown number, and the message carries
        // the number searched for.
        QTest::newRow("unknown number") << json(R"({"data":{"status":0,"customer":[]}})")
                                        << FindCustomerStatus::notFound
                                        << S::current().find_customer_not_found() + QStringLiteral(" (0912)")
                                        << QStringLiteral("Hà") << 0;
        // With the same status 0, a null customer is an error and not an unknown number: the two
        // replies differ only in the shape of this field.
        QTest::newRow("null customer") << json(R"({"data":{"status":0,"customer":null}})") << FindCustomerStatus::error
                                       << QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!") << QStringLiteral("Hà")
                                       << 0;
        QTest::newRow("refused") << FakeReply{.status = 500, .body = "{}"} << FindCustomerStatus::error
                                 << AppException::fromStatusCode(500).messageError << QStringLiteral("Hà") << 0;
    }
    void findingACustomer() {
        QFETCH(FakeReply, reply);
        QFETCH(FindCustomerStatus, status);
        QFETCH(QString, message);
        QFETCH(QString, customerName);
        QFETCH(int, policies);
        attachCustomer();
        // A policy chosen before the search, absent from the replies, so that its survival shows
        // that a search leaves the chosen policies alone, whether it succeeds or fails.
        const auto chosen =
            recordFromJson<CustomerPolicyModel>(Json::parse(R"({"id":"K0","name":"Cũ","discount":[]})"));
        checkout().onToggleCustomerPolicy(chosen);
        m_fixture.backend().route("POST", kFindCustomerPath, reply);
        // The settled value is an optional around the task's result, so a search that did not
        // finish would not equal the expected status.
        QCOMPARE(settle(checkout().findCustomer(QStringLiteral("0912"))).value, std::optional(status));
        QCOMPARE(checkout().getMessageError(), message);
        QCOMPARE(state().customer->name, customerName);
        QCOMPARE(state().customerPolicies.size(), policies);
        QCOMPARE(state().customerPolicySelects, QList<CustomerPolicyModel>{chosen});
        // Back to normal after failures too, otherwise the checkout would still count as busy.
        QCOMPARE(state().event, CheckoutEvent::normal);
        // Compared as text, so the order of the fields and the numeric ids 12 and 15 are part of
        // what is checked.
        QCOMPARE(m_fixture.lastBody(kFindCustomerPath),
                 QStringLiteral(R"({"phone_number":"0912","restaurant_id":12,"order_id":15})"));
    }

    // An empty sentBirthday means that no request may leave at all. A non-empty result is the
    // message returned to the caller.
    void creatingACustomer_data() {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<bool>("unknownBirthday");
        QTest::addColumn<QString>("sentBirthday");
        QTest::addColumn<QString>("result");
        const QString missing = S::current().miss_information();
        QTest::newRow("with birthday") << QStringLiteral("Hà") << QStringLiteral("1990-05-01") << false
                                       << QStringLiteral("1990-05-01") << QString();
        // An unknown birthday is sent as "0", not left out.
        QTest::newRow("unknown birthday")
            << QStringLiteral("Hà") << QString() << true << QStringLiteral("0") << QString();
        // A single space passes as a first name: only an empty one is reported missing.
        QTest::newRow("blank first name counts")
            << QStringLiteral(" ") << QString() << true << QStringLiteral("0") << QString();
        // With no birthday, the box for an unknown one must be ticked, otherwise the information
        // is incomplete.
        QTest::newRow("no birthday") << QStringLiteral("Hà") << QString() << false << QString() << missing;
        QTest::newRow("no first name") << QString() << QStringLiteral("1990-05-01") << false << QString() << missing;
    }
    void creatingACustomer() {
        QFETCH(QString, firstName);
        QFETCH(QString, birthday);
        QFETCH(bool, unknownBirthday);
        QFETCH(QString, sentBirthday);
        QFETCH(QString, result);
        m_fixture.backend().routeJson("POST", kCreateCustomerPath, R"({"data":{"status":1,"data":null}})");
        const auto created =
            settle(checkout().createCustomer(QStringLiteral("0912"), firstName, QStringLiteral("Nguyễn"),
                                             QStringLiteral("female"), birthday, unknownBirthday));
        // The result is nested: the outer optional belongs to settle, the inner one holds the
        // error text. A creation without an error therefore comes down to an empty string, which
        // the rows use for success.
        QCOMPARE(created.value.value_or(std::nullopt).value_or(QString()), result);
        QCOMPARE(state().event, CheckoutEvent::normal);
        const auto sent = m_fixture.backend().requestsTo(kCreateCustomerPath);
        // The rows with missing information expect 0 requests, as the check happens before
        // sending. The others expect exactly 1.
        QCOMPARE(sent.size(), sentBirthday.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(parseJson(sent.first().body)["birthday"].get<std::string>(), sentBirthday.toStdString());
    }

    void aSecondCreationWaitsForTheFirst() {
        // The 300 ms delay keeps the first creation in flight while the second is called. With an
        // immediate reply the two might not overlap.
        m_fixture.backend().route("POST", kCreateCustomerPath,
                                  FakeReply{.body = R"({"data":{"status":1}})", .delayMs = 300});
        // The task is kept without being awaited, so that the second call meets it still running.
        auto first = checkout().createCustomer(QStringLiteral("0912"), QStringLiteral("Hà"), QStringLiteral("Lê"),
                                               QString(), QString(), true);
        const auto second = settle(checkout().createCustomer(QStringLiteral("0912"), QStringLiteral("Hà"),
                                                             QStringLiteral("Lê"), QString(), QString(), true));
        // The second call is answered at once with the "creating" text, the first still ends
        // without an error, and the back end sees a single request.
        QCOMPARE(second.value, std::optional<std::optional<QString>>(S::current().creatingCustomer()));
        QCOMPARE(settle(std::move(first)).value, kNoText);
        QCOMPARE(m_fixture.backend().requestsTo(kCreateCustomerPath).size(), 1);
    }

    // The server's own message from the 409 reply is placed inside the app's sentence.
    void aRefusedCreationSaysWhy() {
        m_fixture.backend().route("POST", kCreateCustomerPath,
                                  FakeReply{.status = 409, .body = R"({"message":"Đã tồn tại"})"});
        const auto created = settle(checkout().createCustomer(QStringLiteral("0912"), QStringLiteral("Hà"),
                                                              QStringLiteral("Lê"), QString(), QString(), true));
        QCOMPARE(created.value, std::optional<std::optional<QString>>(
                                    S::current().customer_not_created(QStringLiteral("Đã tồn tại"))));
    }

    // A failed creation is told in the app's language only, and one whose outcome is unknown speaks of the
    // customer to look up.
    void aFailedCreationIsToldInTheAppsLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("unknown");
        // Four languages by two outcomes give eight rows.
        for (const char* language : {"vi", "en", "ja", "zh"}) {
            QTest::addRow("%s, refused", language) << QString::fromLatin1(language) << false;
            QTest::addRow("%s, outcome unknown", language) << QString::fromLatin1(language) << true;
        }
    }
    void aFailedCreationIsToldInTheAppsLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, unknown);
        // The loaded language is shared by the whole process. The guard puts Vietnamese back even
        // when a check fails and returns early, so that later tests read the texts they expect.
        const auto restore = qScopeGuard([] { S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt}); });
        S::load(Locale{language, std::nullopt, std::nullopt});
        // A 500 leaves open whether the customer was created, and the look-up that could settle it
        // fails as well, so the outcome stays unknown. The 409 below is a definite refusal and
        // needs no look-up.
        if (unknown) {
            m_fixture.backend().route("POST", kCreateCustomerPath, FakeReply{.status = 500, .body = "{}"});
            m_fixture.backend().route("POST", kFindCustomerPath, FakeReply{.status = 500, .body = "{}"});
        } else {
            m_fixture.backend().route("POST", kCreateCustomerPath,
                                      FakeReply{.status = 409, .body = R"({"message":"Đã tồn tại"})"});
        }
        // The look-ups are read again on the clock's schedule.
        const auto created =
            settleMovingClock(checkout().createCustomer(QStringLiteral("0912"), QStringLiteral("Hà"),
                                                        QStringLiteral("Lê"), QString(), QString(), true),
                              *m_fixture.clock, SettleWindow().step);
        // Checks both layers, that the task finished and that it returned a text, before the
        // double dereference below.
        QVERIFY(created.value && *created.value);
        const QString text = **created.value;
        const S& s = S::current();
        // One whose outcome is unknown is not said to have failed.
        QCOMPARE(text, unknown ? s.customer_creation_outcome_unknown()
                               : s.customer_not_created(QStringLiteral("Đã tồn tại")));
        // Only the app's own sentence is looked for: the server's message is Vietnamese in the
        // refused rows of all languages.
        if (language != QLatin1String("vi"))
            QVERIFY2(!text.contains(QStringLiteral("Không thể tạo khách hàng")), qPrintable(text));
        // The app's sentence comes first and the server's message follows on a new line.
        if (language == QLatin1String("en") && !unknown)
            QVERIFY2(text.startsWith(QStringLiteral("The customer could not be created\n")), qPrintable(text));
        // The general text for an unknown outcome must not appear, since the creation has its own
        // that speaks of the customer.
        QVERIFY(!text.contains(s.request_outcome_unknown()));
    }

    // The status answers the lock query made before the customer is detached: 200 lets it go on,
    // 423 stops it with a message.
    void detachingTheCustomer_data() {
        QTest::addColumn<int>("lockStatus");
        QTest::addColumn<QString>("result");
        QTest::newRow("free") << 200 << QString();
        QTest::newRow("locked by a payment slip")
            << 423 << QStringLiteral("Không thể xoá khách hàng\nTài nguyên đang được truy cập bị khóa.");
    }
    void detachingTheCustomer() {
        QFETCH(int, lockStatus);
        QFETCH(QString, result);
        attachCustomer();
        // A policy worth 5000 is applied first, so that the test can see whether detaching clears
        // the discount.
        m_fixture.servePolicyResults(Json::parse(R"([{"name":"VIP","total":5000}])"));
        QCOMPARE(settle(checkout().applyCustomerPolicy()).value, kNoText);
        m_fixture.backend().route("GET", kLockPath, FakeReply{.status = lockStatus, .body = "{}"});
        const auto reset = settle(checkout().resetCustomer());
        QCOMPARE(reset.value.value_or(std::nullopt).value_or(QString()), result);
        QCOMPARE(state().event, CheckoutEvent::normal);
        // A non-empty result means a refusal: the customer and the 5000 discount stay. When it is
        // free, the customer goes and the discount falls to 0.
        QCOMPARE(bool(state().customer), !result.isEmpty());
        QCOMPARE(state().totalDiscount, result.isEmpty() ? 0.0 : 5000.0);
        // The amount to pay waits for the next application.
        QCOMPARE(state().totalPayment, 180000.0 - 5000.0);
        // The lock is asked about for order 15, the one loaded by the fixture.
        QCOMPARE(m_fixture.backend().lastRequest(kLockPath)->query.queryItemValue(QStringLiteral("order_id")),
                 QStringLiteral("15"));
    }

    void theContactsOfOnlineGuests() {
        // The first call relies on the reply the fixture already serves. The route is replaced
        // only afterwards, to make the second call fail.
        const auto found = settle(checkout().findCustomerO2O());
        QVERIFY(found.value);
        QVERIFY(!found.value->error);
        QVERIFY(!found.value->customer.isEmpty());
        m_fixture.backend().route("POST", QStringLiteral("/v1/get-customer-info"),
                                  FakeReply{.status = 500, .body = "{}"});
        const auto failed = settle(checkout().findCustomerO2O());
        // A failure is handed back in the value, as an empty list with an error text, and the
        // checkout returns to normal.
        QVERIFY(failed.value->customer.isEmpty());
        QCOMPARE(failed.value->error, std::optional<QString>(AppException::fromStatusCode(500).messageError));
        QCOMPARE(state().event, CheckoutEvent::normal);
    }
};

ZANTHOR_TEST(CheckoutCustomerTest)
#include "tst_checkout_customer.moc"
