/*
 * Drives CustomerCreation through the customer repository against a fake backend that remembers
 * the phone numbers it has created. Each data row gives a trouble and a list of presses, which the
 * test replays on one creation object, checking the text and the pending state after each press
 * and the totals at the end. The restart test goes on with a new object over reopened settings.
 * Requests, ledger and manual clock are renewed by init for each run, so rows don't affect one
 * another.
 */
#include "support/async_test_helpers.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/customer_repository_impl.h"
#include "core/services/customer_creation.h"

#include <QStringList>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

// The pause between look-ups and the length of the window. Three look-ups need about 3 s of the 20
// s, so the first press ends with the window still open.
constexpr std::chrono::milliseconds kCreateStep = 1s;
constexpr std::chrono::milliseconds kCreateBound = 20s;
const QString kNewPhone = QStringLiteral("0912");

// A back end that keeps the customers it creates, one per number, so that looking the number up tells what
// arrived. The first creations can be lost (kept or not, answered with a 500 with or without the back end's
// message), and the look-ups can fail.
class CustomerLedger {
public:
    // Number of creations still to be answered with a 500; it goes down with each request that
    // reaches create(), and zero or less means success.
    int failingCreations = 0;
    bool keepsFailingCreations = true;
    QByteArray failedBody = "{}";
    // Read at each look-up, so clearing it between two presses is how the network heals.
    bool lookUpsFail = false;

    // Both routes call back into this object, so it has to stay in place for as long as the
    // backend may serve a request.
    explicit CustomerLedger(FakeBackend& backend) {
        backend.route("POST", kCreateCustomerPath, [this](const RecordedRequest& request) { return create(request); });
        backend.route("POST", kFindCustomerPath, [this](const RecordedRequest& request) { return find(request); });
    }

    int customers() const { return int(m_phones.size()); }

private:
    FakeReply create(const RecordedRequest& request) {
        const bool fails = failingCreations-- > 0;
        // The number is under "phone" here but under "phone_number" in a look-up; both must be
        // strings, or the conversion throws.
        const QString phone = QString::fromStdString(parseJson(request.body)["phone"].get<std::string>());
        // A number already kept is not added again, so customers() stays at 1 even after two
        // creations. A duplicate request shows up in requests() instead.
        if ((!fails || keepsFailingCreations) && !m_phones.contains(phone))
            m_phones << phone;
        if (fails)
            return FakeReply{.status = 500, .body = failedBody};
        return FakeReply{.body = R"({"data":{"status":1,"data":null}})"};
    }

    FakeReply find(const RecordedRequest& request) const {
        if (lookUpsFail)
            return FakeReply{.status = 500, .body = "{}"};
        const QString phone = QString::fromStdString(parseJson(request.body)["phone_number"].get<std::string>());
        // An unknown number gets status 0 with an empty array, while a known one gets status 1
        // with a single object under "customer". This difference is what a look-up settles a
        // creation by.
        if (!m_phones.contains(phone))
            return FakeReply{.body = R"({"data":{"status":0,"customer":[]}})"};
        const Json found = {
            {"data", {{"status", 1}, {"customer", {{"id", 8}, {"name", "Hà"}, {"phoneNumber", phone.toStdString()}}}}}};
        return FakeReply::json(QByteArray::fromStdString(found.dump()));
    }

    QStringList m_phones;
};

// replyLost and lookUpsFail keep the customer in spite of the 500, the two notKept cases don't,
// and refused is answered with a 409 that settles the matter at once.
enum class CreateTrouble { replyLost, notKept, lookUpsFail, notKeptWithMessage, refused };

// One press: before it, the network heals and the window's bound passes; after it, the text shown (empty
// when created) and whether the creation is still pending.
struct CreatePress {
    bool heals = false;
    bool pastBound = false;
    QString text;
    bool pending = false;
};

} // namespace

Q_DECLARE_METATYPE(CreateTrouble)
Q_DECLARE_METATYPE(QList<CreatePress>)

// A customer creation whose reply is lost stays pending until a look-up of the number settles it; it is said
// missing only after the window, and only then sent again.
class CustomerCreationTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<CustomerLedger> m_ledger;
    std::shared_ptr<ManualClock> m_clock;

    // The object gets its repository and clock from outside and holds no state taken from an
    // earlier one, so calling this twice in a test gives two separate runs over one store.
    std::shared_ptr<CustomerCreation> makeCreation() {
        const auto repository = std::make_shared<CustomerRepositoryImpl>(m_fixture.client(), m_fixture.storedData());
        return std::make_shared<CustomerCreation>(repository, m_clock,
                                                  SettleWindow{.step = kCreateStep, .reads = 3, .bound = kCreateBound});
    }

    QString press(CustomerCreation& creation) {
        OrderModel order;
        order.id = 15;
        // The clock does not run by itself, so the creation is awaited while the clock moves in
        // steps of kCreateStep, the same value the window is built with.
        const auto created = settleMovingClock(
            creation.create(order, kNewPhone, QStringLiteral("Hà"), QStringLiteral("Lê"), QString(), QString(), {}),
            *m_clock, kCreateStep);
        return failureText(created);
    }

    int requests() { return int(m_fixture.backend().requestsTo(kCreateCustomerPath).size()); }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_ledger = std::make_unique<CustomerLedger>(m_fixture.backend());
    }
    // Takes things down in the reverse order of init: the ledger goes before the backend it is
    // registered on, and the settings go last.
    void cleanup() {
        m_ledger.reset();
        m_fixture.cleanup();
        m_clock.reset();
        m_settings.reset();
    }

    void aCustomerIsCreatedOnceOverThePresses_data() {
        QTest::addColumn<CreateTrouble>("trouble");
        QTest::addColumn<QList<CreatePress>>("presses");
        QTest::addColumn<int>("sent");
        const S& s = S::current();
        // The expected texts come from the current localisation, so the rows hold no copy of the
        // wording that could drift from it.
        const CreatePress stillChecking{.text = s.request_unknown_press_again(), .pending = true};
        QTest::newRow("kept, reply lost") << CreateTrouble::replyLost << QList<CreatePress>{{}} << 1;
        // Sent once and lost; looked up after the window and reported as not found, which clears
        // the pending state; then sent a second time and kept. An empty press stands for success
        // with nothing pending.
        QTest::newRow("not kept: not found after the window, then sent again")
            << CreateTrouble::notKept
            << QList<CreatePress>{stillChecking, {.pastBound = true, .text = s.request_not_found()}, {}} << 2;
        // The customer exists from the first press on, but no look-up can prove it. Even past the
        // bound the creation therefore stays pending and is not sent again, and the healed third
        // press settles it with one request in total.
        QTest::newRow("look-ups fail until the network heals")
            << CreateTrouble::lookUpsFail
            << QList<CreatePress>{stillChecking,
                                  {.pastBound = true, .text = s.request_unknown_press_again(), .pending = true},
                                  {.heals = true}}
            << 1;
        QTest::newRow("not kept, 500 with the back end's message")
            << CreateTrouble::notKeptWithMessage
            << QList<CreatePress>{{.text = s.request_unknown_press_again() + "\n" +
                                           s.server_said(QStringLiteral("Server Error")),
                                   .pending = true}}
            << 1;
        // The back end's own message is the whole text here, without the "unknown" wording, since
        // a refusal leaves nothing to find out.
        QTest::newRow("refused: said at once, nothing pending")
            << CreateTrouble::refused << QList<CreatePress>{{.text = QStringLiteral("Đã tồn tại")}} << 1;
    }
    void aCustomerIsCreatedOnceOverThePresses() {
        QFETCH(CreateTrouble, trouble);
        QFETCH(QList<CreatePress>, presses);
        QFETCH(int, sent);
        m_ledger->failingCreations = 1;
        m_ledger->keepsFailingCreations = trouble == CreateTrouble::replyLost || trouble == CreateTrouble::lookUpsFail;
        m_ledger->lookUpsFail = trouble == CreateTrouble::lookUpsFail;
        if (trouble == CreateTrouble::notKeptWithMessage)
            m_ledger->failedBody = R"({"message":"Server Error"})";
        // Replaces the route set up by the ledger, so the failure settings above have no effect in
        // this case and no number is kept.
        if (trouble == CreateTrouble::refused)
            m_fixture.backend().route("POST", kCreateCustomerPath,
                                      FakeReply{.status = 409, .body = R"({"message":"Đã tồn tại"})"});
        const std::shared_ptr<CustomerCreation> creation = makeCreation();

        for (const CreatePress& step : presses) {
            if (step.heals)
                m_ledger->lookUpsFail = false;
            if (step.pastBound)
                m_clock->advance(std::chrono::microseconds(kCreateBound).count());
            QCOMPARE(press(*creation), step.text);
            // Pending creations are found by phone number alone, without the order or the creation
            // object.
            QCOMPARE(CustomerCreation::hasPending(kNewPhone), step.pending);
        }
        QCOMPARE(requests(), sent);
        // The conditional applies to the whole "or": 0 customers for the two cases where nothing
        // is kept, 1 for the others, including notKept after its second request.
        QCOMPARE(m_ledger->customers(),
                 trouble == CreateTrouble::notKeptWithMessage || trouble == CreateTrouble::refused ? 0 : 1);
    }

    // An app started again over the same store looks the number up before it creates anything.
    void aPendingCreationOutlivesARestart() {
        m_ledger->failingCreations = 1;
        m_ledger->keepsFailingCreations = false;
        QCOMPARE(press(*makeCreation()), S::current().request_unknown_press_again());
        // Reopening the settings and dropping the first object leave the store as the one place
        // the pending creation can come from.
        m_settings->reopen();
        QVERIFY(CustomerCreation::hasPending(kNewPhone));
        const std::shared_ptr<CustomerCreation> restarted = makeCreation();
        QCOMPARE(press(*restarted), S::current().request_unknown_press_again());
        // Still 1 after two presses: the restarted object looked the number up and did not create
        // again.
        QCOMPARE(requests(), 1);
        m_clock->advance(std::chrono::microseconds(kCreateBound).count());
        QCOMPARE(press(*restarted), S::current().request_not_found());
        // The failing creation was used up by the first press, so this second request is kept and
        // the ledger ends with one customer.
        QCOMPARE(press(*restarted), QString());
        QCOMPARE(m_ledger->customers(), 1);
    }
};

ZANTHOR_TEST(CustomerCreationTest)
#include "tst_customer_creation.moc"
