#include "checkout_fixture.h"
#include "live_checkout.h"
#include "support/async_test_helpers.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

const QString kSettlingPhone = QStringLiteral("0912");
const QString kSettlingReason = QStringLiteral("Khách đổi món");

// What the network and the restaurant do to the change.
enum class Hardship {
    // The reply is lost and the read-backs fail until the network heals.
    readBackFails,
    // The reply is lost and four read-backs in a row fail.
    storm,
    // The change reaches the back end after the client's time limit.
    lateCommit,
    // The back end keeps the change and answers a 500 with its message.
    serverErrorWithMessage,
    // Another device makes the same change as ours goes through; our reply is lost.
    anotherDevicesIdentical,
    // The store refuses to forget the change once its reply came.
    storeRefusesCleanUp,
};

} // namespace

Q_DECLARE_METATYPE(Hardship)

// Each change of the checkout is carried out once at the back end over the waiter's presses, however the
// network and the other devices behave: success is shown only for what arrived, "not found" never for what
// did, and the order's aids, cancel marks and coupon stay until the change is settled.
class CheckoutSettlingTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveCheckout> m_restaurant;
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    const CheckoutState& state() { return m_fixture.checkout->state(); }

    QList<ProductCheckoutModel> marked() {
        QList<ProductCheckoutModel> lines = state().products;
        lines.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
        return lines;
    }

    // One press of the operation: none on success, else the text shown.
    std::optional<QString> press(const QString& operation) {
        const auto step = SettleWindow().step;
        if (operation == QLatin1String("bill post")) {
            const auto paid = settleMovingClock(checkout().postBill(liveBillLines()), *m_fixture.clock, step);
            if (!paid.value)
                return QStringLiteral("did not end");
            return *paid.value ? std::optional((*paid.value)->text) : std::nullopt;
        }
        if (operation == QLatin1String("dish cancellation")) {
            const PrintRetryAsk waiter = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printAgain;
            };
            const auto result = settleMovingClock(checkout().cancelDishInOrder(kSettlingReason, waiter, marked()),
                                                  *m_fixture.clock, step);
            if (!result.value)
                return QStringLiteral("did not end");
            return *result.value == CancelDishInOrderStatus::success ? std::nullopt
                                                                     : std::optional(state().messageError);
        }
        std::optional<std::optional<QString>> shown;
        if (operation == QLatin1String("customer creation")) {
            shown = settleMovingClock(checkout().createCustomer(kSettlingPhone, QStringLiteral("Hà"),
                                                                QStringLiteral("Lê"), QString(), QString(), true),
                                      *m_fixture.clock, step)
                        .value;
        } else {
            shown =
                settleMovingClock(checkout().removeCoupon(state().coupons.constFirst(), false), *m_fixture.clock, step)
                    .value;
        }
        return shown ? *shown : std::optional<QString>(QStringLiteral("did not end"));
    }

    // Whether our change is at the back end.
    bool arrived(const QString& operation) const {
        if (operation == QLatin1String("bill post"))
            return m_restaurant->bills() > 0;
        if (operation == QLatin1String("dish cancellation"))
            return m_restaurant->cancellations() > 0;
        if (operation == QLatin1String("customer creation"))
            return m_restaurant->customers(kSettlingPhone) > 0;
        return !m_restaurant->couponHeld();
    }

    // Whether the device still holds what the change would clear.
    bool localDataKept(const QString& operation) {
        if (operation == QLatin1String("bill post"))
            return !LocalStorage::getCheckFoods().isEmpty() && !checkout().isPaid();
        if (operation == QLatin1String("dish cancellation"))
            return marked().size() == 2;
        if (operation == QLatin1String("coupon release"))
            return !state().coupons.isEmpty();
        return true;
    }

    static QString pathOf(const QString& operation) {
        if (operation == QLatin1String("bill post"))
            return kBillPath;
        if (operation == QLatin1String("dish cancellation"))
            return kCheckoutCancelPath;
        return operation == QLatin1String("customer creation") ? kCreateCustomerPath : kReleaseCouponPath;
    }

    // The read that settles the operation.
    static QString readPathOf(const QString& operation) {
        if (operation == QLatin1String("bill post"))
            return kOrdersPath;
        return operation == QLatin1String("customer creation") ? kFindCustomerPath : kOrdersForTablePath;
    }

    static QString pendingKeyOf(const QString& operation) {
        const QString subject = operation == QLatin1String("customer creation") ? kSettlingPhone
                                : operation == QLatin1String("coupon release")  ? QStringLiteral("15.") + kLiveCoupon
                                                                                : QStringLiteral("15");
        return settings::pendingChangeOf(operation == QLatin1String("bill post") ? QStringLiteral("bill") : operation,
                                         subject);
    }

    // Another device makes the operation's change.
    void actElsewhere(const QString& operation) {
        if (operation == QLatin1String("bill post"))
            m_restaurant->billFromAnotherDevice();
        else if (operation == QLatin1String("dish cancellation"))
            m_restaurant->cancellationFromAnotherDevice(kSettlingReason, 2);
        else if (operation == QLatin1String("customer creation"))
            m_restaurant->customerFromAnotherDevice(kSettlingPhone);
        else
            m_restaurant->couponReleaseFromAnotherDevice();
    }

    void prepare(const QString& operation, Hardship hardship) {
        const QByteArray change = pathOf(operation).toUtf8();
        const QByteArray read = readPathOf(operation).toUtf8();
        // The customer look-up is a POST too.
        const FaultMethods reads =
            operation == QLatin1String("customer creation") ? FaultMethods::changes : FaultMethods::reads;
        // The bill's printers and the cancellation's baseline are read at that address before the change goes.
        const int readsBefore =
            operation == QLatin1String("bill post") || operation == QLatin1String("dish cancellation") ? 1 : 0;
        switch (hardship) {
        case Hardship::readBackFails:
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = change});
            m_proxy->addScript({.fault = Fault::serverError,
                                .times = -1,
                                .methods = reads,
                                .pathPrefix = read,
                                .passing = readsBefore});
            break;
        case Hardship::storm:
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = change});
            m_proxy->addScript({.fault = Fault::serverError,
                                .times = 4,
                                .methods = reads,
                                .pathPrefix = read,
                                .passing = readsBefore});
            break;
        case Hardship::lateCommit:
            m_proxy->addScript({.fault = Fault::lateDelivery, .pathPrefix = change});
            break;
        case Hardship::serverErrorWithMessage:
            m_proxy->addScript({.fault = Fault::serverErrorWithMessage, .pathPrefix = change});
            break;
        case Hardship::anotherDevicesIdentical:
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = change});
            m_proxy->onForward([this, operation, change](const QByteArray& request) {
                if (request.endsWith(change))
                    actElsewhere(operation);
            });
            break;
        case Hardship::storeRefusesCleanUp:
            QVERIFY(m_fixture.settings().refuseRemovalsOf(pendingKeyOf(operation)));
            break;
        }
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        m_restaurant = std::make_unique<LiveCheckout>(m_fixture.backend());
        m_restaurant->holdCoupon();
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the late delivery holds the change beyond it.
        m_fixture.client()->setTimeout(1500ms);
        m_fixture.load();
        checkout().changeCancelDish();
        checkout().removeDish(state().products.at(0), 2, true);
        checkout().removeDish(state().products.at(1), 1, false);
        LocalStorage::updateCheckFoods(15, 101);
    }

    void cleanup() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
    }

    void eachChangeIsCarriedOutOnce_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Hardship>("hardship");
        const QList<std::pair<const char*, Hardship>> hardships = {
            {"read-back fails", Hardship::readBackFails},
            {"storm", Hardship::storm},
            {"late commit", Hardship::lateCommit},
            {"500 with a message", Hardship::serverErrorWithMessage},
            {"another device's identical change", Hardship::anotherDevicesIdentical},
            {"store refuses the clean-up", Hardship::storeRefusesCleanUp}};
        for (const char* operation : {"bill post", "dish cancellation", "customer creation", "coupon release"}) {
            for (const auto& [name, hardship] : hardships)
                QTest::addRow("%s, %s", operation, name) << QString::fromLatin1(operation) << hardship;
        }
    }

    void eachChangeIsCarriedOutOnce() {
        QFETCH(QString, operation);
        QFETCH(Hardship, hardship);
        prepare(operation, hardship);
        const S& s = S::current();

        // The waiter presses until success is shown, as the screen offers: a change still unknown is checked again
        // a while later, once the network healed.
        std::optional<QString> shown = QStringLiteral("not pressed");
        for (int presses = 0; presses < 3 && shown; ++presses) {
            if (presses > 0) {
                m_proxy->inject(Fault::none, FaultScope::everyRequest);
                m_fixture.clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            }
            shown = press(operation);
            if (hardship == Hardship::lateCommit && presses == 0) {
                m_proxy->deliverLate();
                QTRY_VERIFY(arrived(operation));
            }
            if (!shown) {
                QVERIFY2(arrived(operation), "success shown without the back end having the change");
            } else {
                QVERIFY2(!shown->contains(s.request_not_received()) && !shown->contains(s.request_not_found()),
                         qPrintable("said missing although it arrived: " + *shown));
                QVERIFY2(localDataKept(operation), qPrintable("local data dropped after: " + *shown));
            }
        }

        // Sent once, never again, whatever was shown.
        QCOMPARE(m_fixture.backend().requestsTo(pathOf(operation)).size(), 1);
        QVERIFY(arrived(operation));
        QCOMPARE(state().event, CheckoutEvent::normal);
    }
};

ZANTHOR_TEST(CheckoutSettlingTest)
#include "tst_checkout_settling.moc"
