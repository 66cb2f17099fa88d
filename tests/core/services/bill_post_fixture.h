#pragma once

#include "support/async_test_helpers.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"

#include "core/network/repositories/order_repository_impl.h"
#include "core/services/bill_post.h"

#include <chrono>
#include <memory>

namespace zanthor::test {

// A back end that keeps the bills it receives: a paid order leaves the open orders, as does one handed to
// another waiter. Its first failing posts answer a 500 with the back end's message, kept or not.
class BillLedger {
public:
    int failingPosts = 0;
    bool keepsFailingPosts = true;
    bool handedOver = false;

    explicit BillLedger(FakeBackend& backend) {
        backend.route("POST", kBillPath, [this](const RecordedRequest&) { return receive(); });
        backend.route("GET", kOrdersPath, [this](const RecordedRequest&) { return FakeReply::json(ordersReply()); });
    }

    int bills() const { return m_bills; }
    // The open orders: order 15 until its bill came or it was handed over.
    QList<OrderModel> open() const { return recordFromJson<OrdersResponse>(parseJson(ordersReply())).data.userUsing; }

private:
    FakeReply receive() {
        const bool fails = failingPosts-- > 0;
        if (!fails || keepsFailingPosts)
            ++m_bills;
        if (fails)
            return FakeReply{.status = 500, .body = R"({"message":"Server Error"})"};
        return FakeReply{.body = "1", .contentType = "text/plain"};
    }

    QByteArray ordersReply() const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        if (m_bills > 0 || handedOver)
            reply["data"]["user_using"].erase(0);
        return QByteArray::fromStdString(reply.dump());
    }

    int m_bills = 0;
};

// The bill of order 15 posted through the bill service, over a fault proxy in front of a BillLedger, with a settings
// store and a clock of its own: its reads a second apart, absent proven 20 s after it went.
class BillPostFixture {
protected:
    static constexpr std::chrono::milliseconds kBillStep = std::chrono::seconds(1);
    static constexpr std::chrono::milliseconds kBillBound = std::chrono::seconds(20);

    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<BillLedger> m_ledger;
    std::unique_ptr<FaultProxy> m_proxy;
    std::shared_ptr<ManualClock> m_clock;

    void initBillPost() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_ledger = std::make_unique<BillLedger>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the late delivery holds the post beyond it.
        m_fixture.client()->setTimeout(std::chrono::milliseconds(1500));
    }
    void cleanupBillPost() {
        m_proxy.reset();
        m_ledger.reset();
        m_fixture.cleanup();
        m_clock.reset();
        m_settings.reset();
    }

    // A bill service of its own, as a page opened anew makes it.
    std::shared_ptr<BillPost> makeBillPost() {
        const auto repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        return std::make_shared<BillPost>(repository, m_clock,
                                          SettleWindow{.step = kBillStep, .reads = 3, .bound = kBillBound});
    }

    static PaymentParam billOf15() {
        PaymentParam param;
        param.order.id = 15;
        param.order.name = QStringLiteral("Bàn 1");
        param.amountCompleted = JsonNumber(qint64(195400));
        param.paymentMethodKey = 2;
        return param;
    }

    // The posts that reached the back end.
    int posts() { return int(m_fixture.backend().requestsTo(kBillPath).size()); }
};

} // namespace zanthor::test
