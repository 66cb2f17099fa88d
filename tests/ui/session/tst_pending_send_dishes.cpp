#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/kitchen_send_data.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace pending_send_dishes {

using namespace live_restaurant;

constexpr qint64 kSoup = 101;

ProductModel soupOf(qint64 units) {
    ProductModel product;
    product.id = kSoup;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = units;
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

QList<ProductModel> selectionOfOrder() {
    for (const auto& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == kOrder)
            return entry.products;
    return {};
}

qint64 soupUnitsSelected() {
    qint64 units = 0;
    for (const ProductModel& product : selectionOfOrder())
        units += product.id == kSoup ? product.numberSelecting : 0;
    return units;
}

} // namespace pending_send_dishes

using namespace pending_send_dishes;

// What the random test of the changes found about the dishes of a pending send: they leave the selection once, when
// the send arrived, and stay until then.
class PendingSendDishesTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveRestaurant> m_restaurant;
    LoginResponse m_login;

    // A press of "Send" with the order's selection: none when it reports the lines sent, else the text shown.
    std::optional<QString> pressSend() {
        m_fixture.selection->changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
        const auto result = settleMovingClock(
            failureOf(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh"), selectionOfOrder())), *m_clock,
            SettleWindow().step);
        if (!result.value)
            return result.failureText();
        return *result.value ? std::optional((*result.value)->text) : std::nullopt;
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_fixture.init({clockAt(m_clock)});
        m_login = sampleLogin(m_fixture.backend());
        // The kitchen display without tickets: the send involves no printer.
        m_login.restaurant->posStatus = true;
        m_login.restaurant->areaStatus = 0;
        m_fixture.storeLogin(m_login);
        m_restaurant = std::make_unique<LiveRestaurant>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; a late reply is held beyond it.
        m_fixture.client()->setTimeout(1000ms);
        m_fixture.selection->changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
        LocalStorage::updateProductsSelecting(kOrder, soupOf(2), soupOf(2).noteForProcessOrder, 2);
    }

    void cleanup() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
        m_clock.reset();
    }

    // A send whose outcome is unknown, then a log-out and a login: the dishes of the pending send stay in the
    // selection until it settles; if it proves absent, they are what is sent again.
    void aLogOutKeepsTheDishesOfAPendingSend_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("reply held, then delivered") << Fault::lateDelivery;
        QTest::newRow("reset, never delivered") << Fault::reset;
    }
    void aLogOutKeepsTheDishesOfAPendingSend() {
        QFETCH(Fault, fault);
        m_proxy->inject(fault, FaultScope::firstRequest, kKitchenPath);
        QVERIFY(pressSend().has_value());
        m_proxy->inject(Fault::none, FaultScope::everyRequest);

        settleMovingClock(m_fixture.session->logout(), *m_clock, SettleWindow().step);
        m_fixture.storeLogin(m_login);

        QCOMPARE(soupUnitsSelected(), 2);
        if (fault == Fault::lateDelivery) {
            m_proxy->deliverLate();
            QTRY_COMPARE(m_restaurant->kitchenSends(), 1);
        }
        // Pressed until the screen reports the lines sent, a read-back window apart.
        std::optional<QString> shown = QStringLiteral("not pressed");
        for (int presses = 0; presses < 3 && shown; ++presses) {
            m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            shown = pressSend();
        }
        QCOMPARE(shown, std::nullopt);
        QCOMPARE(m_restaurant->kitchenUnitsOf(kSoup), 2);
        QCOMPARE(soupUnitsSelected(), 0);
        QCOMPARE(pendingChangesHere().size(), 0);
    }
    // A send that arrived while its reads failed, a dish added meanwhile, and "It did not" refused by the read that
    // finds the send: it is recorded as arrived, its ticket due. A second answer on that record takes the sent
    // dishes out of the selection again, and with them the dish added since, which never reaches the kitchen.
    void anAnswerOnAnArrivedSendTakesNoDishTwice_data() {
        QTest::addColumn<bool>("secondAnswer");
        QTest::newRow("it reached the kitchen") << true;
        QTest::newRow("it did not") << false;
    }
    void anAnswerOnAnArrivedSendTakesNoDishTwice() {
        QFETCH(bool, secondAnswer);
        m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kKitchenPath);
        m_proxy->onForward([this](const QByteArray& request) {
            if (request.startsWith("POST " + kKitchenPath.toUtf8()))
                m_proxy->addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        });
        QVERIFY(pressSend().has_value());
        m_proxy->onForward({});
        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        QCOMPARE(m_restaurant->kitchenUnitsOf(kSoup), 2);
        QCOMPARE(m_fixture.cart->addProductToOrder(soupOf(1)), std::nullopt);
        QCOMPARE(soupUnitsSelected(), 3);
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));

        const auto first = settleMovingClock(m_fixture.cart->answerPendingSend(order, false, confirmedByWaiter()),
                                             *m_clock, SettleWindow().step);
        QVERIFY(first.value);
        QCOMPARE(first.value->end, AnswerEnd::foundArrived);
        QCOMPARE(soupUnitsSelected(), 1);
        const auto second = settleMovingClock(
            m_fixture.cart->answerPendingSend(order, secondAnswer, confirmedByWaiter()), *m_clock, SettleWindow().step);
        QVERIFY(second.done);

        QCOMPARE(soupUnitsSelected(), 1);
        // The presses that follow settle the earlier send and send the dish added since.
        for (int presses = 0; presses < 3 && m_restaurant->kitchenUnitsOf(kSoup) < 3; ++presses)
            static_cast<void>(pressSend());
        QCOMPARE(m_restaurant->kitchenUnitsOf(kSoup), 3);
        QCOMPARE(soupUnitsSelected(), 0);
    }
};

ZANTHOR_TEST(PendingSendDishesTest)
#include "tst_pending_send_dishes.moc"
