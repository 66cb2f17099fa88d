/*
 * Drives CouponRelease through real repositories against a fake backend whose replies a small
 * ledger scripts. A data row names a trouble and a list of presses; the test sets the ledger up
 * for it, replays the presses on one release object, and then compares the number of requests sent
 * and whether the coupon is still held. A second test replaces the release object and reopens the
 * settings between presses, so the pending release has to come from the store. The presses of a
 * run share one manual clock, and the tests jump it forward to get past the settling window.
 */
#include "support/async_test_helpers.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/coupon_repository_impl.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/coupon_release.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

// Three reads one step apart take about 3 s, far less than the bound of 20 s, so a single press
// does not use up the window.
constexpr std::chrono::milliseconds kReleaseStep = 1s;
constexpr std::chrono::milliseconds kReleaseBound = 20s;
const QString kReleasePath = QStringLiteral("/v1/mock-api-block-coupon");
const QString kCoupon = QStringLiteral("C1");

// An order holding coupon C1 until a release that the back end keeps; reading the order back tells what arrived.
// The first releases can be lost (kept or not, answered with a 500 with or without the back end's message), and
// the reads of the order can fail.
class CouponLedger {
public:
    int failingReleases = 0;
    // Matters just for a failing release: true takes the coupon off the order before the 500 goes
    // out, so only the reply is lost; false leaves the coupon on it.
    bool keepsFailingReleases = true;
    QByteArray failedBody = "{}";
    bool readsFail = false;

    // The handlers capture this and read the public fields when a request arrives. A test can
    // therefore change the fields between presses, but the ledger must not move and must outlive
    // the last request served.
    explicit CouponLedger(FakeBackend& backend) {
        backend.route("POST", kReleasePath, [this](const RecordedRequest&) { return release(); });
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return order(); });
    }

    bool held() const { return m_held; }

private:
    FakeReply release() {
        // Compares the value before the decrement: with 1, this call fails and leaves 0, and the
        // next call finds 0 > 0 false and succeeds.
        const bool fails = failingReleases-- > 0;
        if (!fails || keepsFailingReleases)
            m_held = false;
        if (fails)
            return FakeReply{.status = 500, .body = failedBody};
        return FakeReply::json(R"({"status":200})");
    }

    FakeReply order() const {
        if (readsFail)
            return FakeReply{.status = 500, .body = "{}"};
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        // The fixture's own coupons are dropped, so the reply lists either C1 or nothing and a
        // read shows plainly whether the release arrived.
        reply["coupons"] = Json::array();
        if (m_held)
            reply["coupons"].push_back({{"id", kCoupon.toStdString()}, {"name", "C1"}, {"discount", Json::array()}});
        return FakeReply::json(QByteArray::fromStdString(reply.dump()));
    }

    bool m_held = true;
};

enum class ReleaseTrouble { replyLost, notKept, readsFail, notKeptWithMessage, refused };

// One press: before it, the network heals and the window's bound passes; after it, the text shown (empty when
// released) and whether the release is still pending.
struct ReleasePress {
    bool heals = false;
    bool pastBound = false;
    QString text;
    bool pending = false;
};

} // namespace

Q_DECLARE_METATYPE(ReleaseTrouble)
Q_DECLARE_METATYPE(QList<ReleasePress>)

// A coupon release whose reply is lost stays pending until a read of the order settles it; it is said missing
// only after the window, and only then sent again.
class CouponReleaseTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<CouponLedger> m_ledger;
    std::shared_ptr<ManualClock> m_clock;

    // Builds new repositories and a new release object on each call, over the same client, stored
    // data and clock. The restart test relies on this to stand for a new run of the app.
    std::shared_ptr<CouponRelease> makeRelease() {
        const auto orders =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        const auto coupons = std::make_shared<CouponRepositoryImpl>(m_fixture.client(), m_fixture.storedData());
        return std::make_shared<CouponRelease>(coupons, orders, m_clock,
                                               SettleWindow{.step = kReleaseStep, .reads = 3, .bound = kReleaseBound});
    }

    // The order id 15 is also the one the tests pass to hasPending, so the two must stay equal.
    QString press(CouponRelease& release) {
        OrderModel order;
        order.id = 15;
        // The clock is moved by the same step as the window's pause between reads; the two have to
        // agree for the reads to come due.
        const auto released = settleMovingClock(release.release(order, kCoupon, {}), *m_clock, kReleaseStep);
        return failureText(released);
    }

    int requests() { return int(m_fixture.backend().requestsTo(kReleasePath).size()); }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        // Comes after the fixture's init because the ledger registers its routes on the fixture's
        // backend.
        m_ledger = std::make_unique<CouponLedger>(m_fixture.backend());
    }
    void cleanup() {
        m_ledger.reset();
        m_fixture.cleanup();
        m_clock.reset();
        m_settings.reset();
    }

    // QTest calls this before init(), so the rows may hold plain values only and must not touch
    // the ledger or the clock.
    void aCouponIsReleasedOnceOverThePresses_data() {
        QTest::addColumn<ReleaseTrouble>("trouble");
        QTest::addColumn<QList<ReleasePress>>("presses");
        QTest::addColumn<int>("sent");
        const S& s = S::current();
        const ReleasePress stillChecking{.text = s.request_unknown_press_again(), .pending = true};
        QTest::newRow("kept, reply lost") << ReleaseTrouble::replyLost << QList<ReleasePress>{{}} << 1;
        // Press one sends, gets a 500 and still reads C1 on the order. Press two, 20 s later,
        // reads it again and reports it not found without sending. Press three sends anew and
        // succeeds, which makes two requests.
        QTest::newRow("not kept: not found after the window, then sent again")
            << ReleaseTrouble::notKept
            << QList<ReleasePress>{stillChecking, {.pastBound = true, .text = s.request_not_found()}, {}} << 2;
        // Passing the bound is not enough to call the release missing: with no readable order the
        // outcome stays open. The third press reads the order, finds C1 gone and finishes with the
        // one request already sent.
        QTest::newRow("reads fail until the network heals")
            << ReleaseTrouble::readsFail
            << QList<ReleasePress>{stillChecking,
                                   {.pastBound = true, .text = s.request_unknown_press_again(), .pending = true},
                                   {.heals = true}}
            << 1;
        // A 500 leaves the outcome open even when it carries a message, so the message is added
        // under the usual text and the release stays pending.
        QTest::newRow("not kept, 500 with the back end's message")
            << ReleaseTrouble::notKeptWithMessage
            << QList<ReleasePress>{{.text = s.request_unknown_press_again() + "\n" +
                                            s.server_said(QStringLiteral("Server Error")),
                                    .pending = true}}
            << 1;
        QTest::newRow("refused: said at once, nothing pending")
            << ReleaseTrouble::refused << QList<ReleasePress>{{.text = QStringLiteral("Mã đang dùng")}} << 1;
    }
    void aCouponIsReleasedOnceOverThePresses() {
        QFETCH(ReleaseTrouble, trouble);
        QFETCH(QList<ReleasePress>, presses);
        QFETCH(int, sent);
        m_ledger->failingReleases = 1;
        m_ledger->keepsFailingReleases = trouble == ReleaseTrouble::replyLost || trouble == ReleaseTrouble::readsFail;
        m_ledger->readsFail = trouble == ReleaseTrouble::readsFail;
        if (trouble == ReleaseTrouble::notKeptWithMessage)
            m_ledger->failedBody = R"({"message":"Server Error"})";
        // This route takes over from the ledger's handler, so the ledger is not told of the
        // release and C1 stays held, while the backend still records the request.
        if (trouble == ReleaseTrouble::refused)
            m_fixture.backend().route("POST", kReleasePath,
                                      FakeReply{.status = 400, .body = R"({"message":"Mã đang dùng"})"});
        const std::shared_ptr<CouponRelease> release = makeRelease();

        for (const ReleasePress& step : presses) {
            if (step.heals)
                m_ledger->readsFail = false;
            // The clock is advanced in microseconds, so the bound of 20 s becomes 20,000,000.
            if (step.pastBound)
                m_clock->advance(std::chrono::microseconds(kReleaseBound).count());
            QCOMPARE(press(*release), step.text);
            QCOMPARE(CouponRelease::hasPending(15, kCoupon), step.pending);
        }
        // A second release of the same coupon would leave the ledger unchanged, so only this count
        // shows one sent too often.
        QCOMPARE(requests(), sent);
        // In these two cases no release is kept. In the notKept case the coupon does go, with the
        // third press.
        QCOMPARE(m_ledger->held(), trouble == ReleaseTrouble::notKeptWithMessage || trouble == ReleaseTrouble::refused);
    }

    // An app started again over the same store reads the order back before it sends the release again.
    void aPendingReleaseOutlivesARestart() {
        m_ledger->failingReleases = 1;
        m_ledger->keepsFailingReleases = false;
        // The release object is a temporary that is gone after this check, so the next one can't
        // learn of the pending release from it.
        QCOMPARE(press(*makeRelease()), S::current().request_unknown_press_again());
        m_settings->reopen();
        QVERIFY(CouponRelease::hasPending(15, kCoupon));
        const std::shared_ptr<CouponRelease> restarted = makeRelease();
        QCOMPARE(press(*restarted), S::current().request_unknown_press_again());
        QCOMPARE(requests(), 1);
        m_clock->advance(std::chrono::microseconds(kReleaseBound).count());
        // The order can be read and still lists C1 after the window, so the release is given up
        // here and the next press is free to send again.
        QCOMPARE(press(*restarted), S::current().request_not_found());
        QCOMPARE(press(*restarted), QString());
        QVERIFY(!m_ledger->held());
    }
};

ZANTHOR_TEST(CouponReleaseTest)
#include "tst_coupon_release.moc"
