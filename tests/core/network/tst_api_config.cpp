/*
 * Checks that request addresses are put together by plain joining: the configured server address,
 * kept character for character, followed by the path of the endpoint. The table of entries
 * supplies the expected paths, changeApi sets the address, and endpointUrl joins the two. The last
 * tests use urlWithQuery and urlWithPath to show that reserved characters in values stay encoded
 * through that joining.
 */
#include "support/test_registry.h"

#include "base/config/api_config.h"
#include "core/network/api_url.h"

namespace {

// Every entry with its path, as the endpoint table gives them.
const QList<QPair<const QString*, QString>>& entries() {
    // Holds pointers instead of copies, so the test reads the entries as they are after changeApi
    // has run and would notice if it altered one. Being a local static, the table is built on the
    // first call and then reused.
    static const QList<QPair<const QString*, QString>> table{
        {&ApiConfig::login, "/v1/login"},
        {&ApiConfig::waiterRestaurantCategory, "/v1/make-waiter-restaurant-category"},
        {&ApiConfig::menuSearch, "/v1/make-menu-search"},
        {&ApiConfig::qrCode, "/v1/qr-code"},
        {&ApiConfig::makeDineInOrders, "/v1/make-dine-in-orders"},
        {&ApiConfig::confirmOrders, "/v1/confirm-orders"},
        {&ApiConfig::ordersForTable, "/v1/orders-for-table"},
        {&ApiConfig::mockApiPromotion, "/v1/mock-api-promotion"},
        {&ApiConfig::mockApiCoupon, "/v1/mock-api-coupon"},
        {&ApiConfig::mockApiBlockCoupon, "/v1/mock-api-block-coupon"},
        {&ApiConfig::mockApiCustomer, "/v1/mock-api-customer"},
        {&ApiConfig::mockApiPolicy, "/v1/mock-api-policy"},
        {&ApiConfig::inBillTmp, "/v1/in-bill-tmp"},
        {&ApiConfig::confirmCancelLineItem, "/v1/confirm-cancel-line-item"},
        {&ApiConfig::getLinkZaloOa, "/v1/get-link-zalo-oa"},
        {&ApiConfig::getBankInformation, "/v1/get-bank-information"},
        {&ApiConfig::getInformationTax, "/v1/get-information-tax"},
        {&ApiConfig::getInvoiceInformation, "/v1/get-invoice-information"},
        {&ApiConfig::saveInvoice, "/v1/save-invoice"},
        {&ApiConfig::customerRatingStore, "/v1/customer-rating-store"},
        {&ApiConfig::getPaymentMethod, "/v1/get-payment-method"},
        {&ApiConfig::lockOrder, "/v1/lock-order"},
        {&ApiConfig::statusLockOrder, "/v1/status-lock-order"},
        {&ApiConfig::getPaymentGateway, "/v1/get-payment-gateway"},
        {&ApiConfig::listTableUsing, "/v2/list-table-using"},
        {&ApiConfig::printInBillOrder, "/v2/print-in-bill-order"},
        {&ApiConfig::generateQrCode, "/v2/generate-qr-code"},
        {&ApiConfig::getDataBillOrder, "/v1/get-data-bill-order"},
        {&ApiConfig::userOrderLineItem, "/v1/user-order-line-item"},
        {&ApiConfig::updateStatusUserOrder, "/v1/update-status-user-order"},
        {&ApiConfig::reservationSync, "/v1/reservation/sync"},
        {&ApiConfig::getCustomerInfo, "/v1/get-customer-info"},
        {&ApiConfig::createTicket, "/v2/create-ticket"},
    };
    return table;
}

} // namespace

// ApiConfig keeps its address in static state, which outlasts a single row. Tests that depend on
// it set it themselves; the others pass an address straight to endpointUrl.
class TestApiConfig : public QObject {
    Q_OBJECT

private slots:
    void everyEndpointGoesAfterTheAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("host and port") << "http://192.168.1.20:8000";
        QTest::newRow("trailing slash is kept") << "http://192.168.1.20:8000/";
        QTest::newRow("empty") << "";
        // The spaces at both ends must survive, which shows that the address is neither trimmed
        // nor checked.
        QTest::newRow("not an address, kept unchanged") << " pos server ";
    }

    void everyEndpointGoesAfterTheAddress() {
        QFETCH(QString, address);
        // Sets a different address first, so the comparison below cannot pass merely because the
        // wanted one was already there.
        ApiConfig::changeApi(QStringLiteral("http://old-server:9000"));

        ApiConfig::changeApi(address);

        QCOMPARE(ApiConfig::baseUrl, address);
        for (const auto& [entry, path] : entries()) {
            QCOMPARE(*entry, path);
            // The expected address is built by joining the two strings. For the empty address this
            // leaves just the path, such as /v1/login.
            QCOMPARE(endpointUrl(address, QUrl(*entry)), QUrl(address + path));
        }
    }

    void slashEndedAddressGivesTwoSlashes() {
        // Compares written-out text, so the double slash is visible here; the test above builds
        // both sides from the same parts.
        QCOMPARE(endpointUrl(QStringLiteral("http://10.0.0.5/"), QUrl(ApiConfig::login)).toString(),
                 QStringLiteral("http://10.0.0.5//v1/login"));
    }

    void queryAndSegmentsStayEncoded_data() {
        QTest::addColumn<QUrl>("path");
        QTest::addColumn<QString>("address");
        // Inside the value, & becomes %26, = becomes %3D and the space becomes %20. Left as they
        // were, the & would end the value after "a" and start a second parameter.
        QTest::newRow("query") << urlWithQuery(ApiConfig::menuSearch, {{"category", "a&b=c d"}})
                               << "http://10.0.0.5:8000/v1/make-menu-search?category=a%26b%3Dc%20d";
        // The slash, question mark and hash become %2F, %3F and %23, so the value remains one path
        // segment and starts neither a query nor a fragment.
        QTest::newRow("segment") << urlWithPath(ApiConfig::reservationDetail, {"r/1?x#y"})
                                 << "http://10.0.0.5:8000/v1/reservation/detail/r%2F1%3Fx%23y";
    }

    void queryAndSegmentsStayEncoded() {
        QFETCH(QUrl, path);
        QFETCH(QString, address);
        // FullyEncoded is needed because the default form of toString shows some characters
        // decoded, such as the space, and would not match the expected text.
        QCOMPARE(endpointUrl(QStringLiteral("http://10.0.0.5:8000"), path).toString(QUrl::FullyEncoded), address);
    }
};

ZANTHOR_TEST(TestApiConfig)
#include "tst_api_config.moc"
