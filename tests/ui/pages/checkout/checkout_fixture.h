#pragma once

#include "ui/session/home_fixture.h"

#include "core/services/print_retry_engine.h"
#include "support/manual_clock.h"
#include "support/test_constants.h"
#include "ui/pages/checkout/checkout_provider.h"

#include <memory>

namespace zanthor::test {

inline const QString kCouponPath = QStringLiteral("/v1/mock-api-coupon");
inline const QString kBlockCouponPath = QStringLiteral("/v1/mock-api-block-coupon");

// What a call that ended without a text settles to.
inline const std::optional<std::optional<QString>> kNoText{std::in_place};

// The checkout of the sample restaurant's order 15 ("Bàn 1"), selected on the home screen, with a page
// following it; printers answer the ping unless listed in `unreachable`. Its clock moves only when a test moves it.
class CheckoutFixture : public HomeFixture {
public:
    void init() {
        reports.clear();
        clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        HomeFixture::init({override(printRetryEngineProvider,
                                    [this](Ref& ref) {
                                        return std::make_shared<PrintRetryEngine>(
                                            ref.read(orderRepositoryProvider),
                                            [this](ErrorLogModel record) { reports << record; });
                                    }),
                           clockAt(clock)});
        backend().routeJson("POST", kPolicyPath, R"({"data":{"status":1,"data":[],"dataCreateVouchers":[]}})");
        backend().routeJson("POST", kBlockCouponPath, R"({"status":200})");
        OrderModel order = orderNamed(15, QStringLiteral("Bàn 1"));
        order.misc = QStringLiteral("HK-0015");
        selection->changeOrderSelect(order);
        m_page = container->listen(checkoutProvider, [](const auto&) {});
        checkout = container->read(checkoutProvider);
    }

    void cleanup() {
        checkout.reset();
        m_page.cancel();
        HomeFixture::cleanup();
        clock.reset();
    }

    // Answers the order's lines with this reply.
    void serveOrder(const Json& reply) { backend().routeJson("GET", kOrdersForTablePath, dumpJson(reply).toUtf8()); }
    // The sample order's reply, changed by `change`.
    template <typename Change>
    void serveSampleOrder(Change change) {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        change(reply);
        serveOrder(reply);
    }
    // Answers the policy request with these results.
    void servePolicyResults(const Json& results, const Json& createVouchers = Json::array()) {
        const Json reply = {{"data", {{"status", 1}, {"data", results}, {"dataCreateVouchers", createVouchers}}}};
        backend().routeJson("POST", kPolicyPath, dumpJson(reply).toUtf8());
    }

    // The page closes: nothing follows the checkout any more, and the container lets it go.
    void closePage() {
        checkout.reset();
        m_page.cancel();
    }

    // Runs init to its end.
    void load() { QVERIFY(settle(checkout->init()).done); }

    std::shared_ptr<CheckoutNotifier> checkout;
    std::shared_ptr<ManualClock> clock;
    // The reports of the ticket retries.
    QList<ErrorLogModel> reports;

private:
    Subscription m_page;
};

} // namespace zanthor::test
