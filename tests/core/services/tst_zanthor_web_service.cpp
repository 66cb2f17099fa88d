/*
 * Checks when the web service fetches the file of Telegram topics and what it then leaves in local
 * storage. Each row stores a topic and a login, or neither, sets the reply for the topic file,
 * runs ensureTelegramTopic() and compares the number of requests and the stored
 * "restaurant,thread" text. A file that can be read replaces the stored topic, with -1 where it
 * names no thread, while a failed or unreadable one leaves it as it was. In neither case does the
 * call report a failure.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/test_registry.h"

#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"

#include <memory>

using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;
using zanthor::test::StaticJsonHost;

class TestZanthorWebService : public QObject {
    Q_OBJECT

    std::unique_ptr<StaticJsonHost> host;

private slots:
    // The host is made anew for each row, so the request count starts at zero.
    void init() { host = std::make_unique<StaticJsonHost>(); }
    void cleanup() { host.reset(); }

    void ensureTelegramTopic_data() {
        QTest::addColumn<qint64>("storedRestaurant"); // -2: nothing stored
        QTest::addColumn<qint64>("keptRestaurant");   // -1: no login stored
        QTest::addColumn<FakeReply>("file");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<QString>("topic");

        // Keyed by restaurant id: 57 has thread 1234, the number that is also stored beforehand,
        // and 60 has thread 77.
        const FakeReply topics = FakeReply::json(R"({"57":{"thread_id":1234},"60":{"thread_id":77}})");
        // The stored topic already belongs to the restaurant of the login, so no request is made.
        QTest::newRow("topic of the kept restaurant stored")
            << qint64(57) << qint64(57) << topics << false << "57,1234";
        // The file was read and lacks 58, so "58,-1" replaces the topic of 57.
        QTest::newRow("another restaurant, not in the file") << qint64(57) << qint64(58) << topics << true << "58,-1";
        QTest::newRow("nothing stored, in the file") << qint64(-2) << qint64(60) << topics << true << "60,77";
        QTest::newRow("nothing stored, no login") << qint64(-2) << qint64(-1) << topics << true << "-1,-1";
        QTest::newRow("member without thread id")
            << qint64(-2) << qint64(60) << FakeReply::json(R"({"60":{}})") << true << "60,-1";
        // The body would give 77, but the status decides and the stored topic stays.
        QTest::newRow("not found") << qint64(57) << qint64(60) << FakeReply::json(R"({"60":{"thread_id":77}})", 404)
                                   << true << "57,1234";
        // A number in quotes is not converted; it makes the file unreadable, unlike a missing
        // thread_id.
        QTest::newRow("thread id not a whole number")
            << qint64(57) << qint64(60) << FakeReply::json(R"({"60":{"thread_id":"77"}})") << true << "57,1234";
        // This is 2^64 - 1, above the largest signed 64-bit value, 9223372036854775807; it must
        // not wrap round to -1 and pass for "no thread".
        QTest::newRow("thread id beyond 64 bits")
            << qint64(57) << qint64(60) << FakeReply::json(R"({"60":{"thread_id":18446744073709551615}})") << true
            << "57,1234";
        QTest::newRow("not json") << qint64(57) << qint64(60)
                                  << FakeReply{.body = "<html></html>", .contentType = "text/html"} << true
                                  << "57,1234";
    }

    void ensureTelegramTopic() {
        QFETCH(qint64, storedRestaurant);
        QFETCH(qint64, keptRestaurant);
        QFETCH(FakeReply, file);
        QFETCH(bool, fetched);
        QFETCH(QString, topic);
        // A stored topic gets thread 1234, which the rows that expect it to survive compare with.
        if (storedRestaurant != -2)
            LocalStorage::setTelegramTopic(storedRestaurant, 1234);
        if (keptRestaurant != -1) {
            LoginResponse reply;
            reply.restaurant = RestaurantModel{.id = keptRestaurant};
            // Storing the login is asynchronous and has to be finished before the service looks up
            // the restaurant.
            QCoro::waitFor(LocalStorage::setDataLogin(reply));
        }
        host->backend.route("GET", FakeBackend::topicFilePath(), file);

        ZanthorWebService web(host->backend.baseUrl());

        const auto done = zanthor::test::settle(web.ensureTelegramTopic());

        QVERIFY(done.done);
        // Holds for the failing rows too: the error stays inside the call.
        QVERIFY(!done.failure);
        QCOMPARE(host->backend.requestsTo(FakeBackend::topicFilePath()).size(), fetched ? 1 : 0);
        QCOMPARE(LocalStorage::getTelegramTopic(), topic);
    }

    void unreachableHostStoresNothing() {
        ZanthorWebService unreachable(QStringLiteral("http://127.0.0.1:1"));

        const auto done = zanthor::test::settle(unreachable.ensureTelegramTopic());

        QVERIFY(done.done);
        QVERIFY(!done.failure);
        // With no topic stored, the getter answers -1 for both parts.
        QCOMPARE(LocalStorage::getTelegramTopic(), QStringLiteral("-1,-1"));
    }
};

ZANTHOR_TEST(TestZanthorWebService)
#include "tst_zanthor_web_service.moc"
