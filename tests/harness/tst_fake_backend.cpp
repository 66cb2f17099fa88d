/*
 * Exercises the fake HTTP server that other tests talk to, mostly through a real network client on
 * the loopback address. Each test gets a new server with the same four routes and may add its own,
 * then sends requests and waits for the replies with the QTRY macros, which keep the event loop
 * running. The checks cover what the server answers, when it answers (at once, delayed or held
 * until released) and what it records about each request. Tests that abort a request or destroy
 * the server first wait until the request has arrived.
 */
#include "support/fake_backend.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>

#include <memory>

using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;
using zanthor::test::RecordedRequest;

class FakeBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // Shared by all tests, while the backend is replaced for each one.
    QNetworkAccessManager nam;

    // The target is a path with an optional query, already percent-encoded. Parenting the reply to
    // the test object keeps it alive after the calling test function ends, so tests need not
    // delete it.
    QNetworkReply* send(const QByteArray& method, const QString& target, const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(backend->baseUrl() + target));
        auto* reply = nam.sendCustomRequest(request, method, body);
        reply->setParent(this);
        return reply;
    }

private Q_SLOTS:
    void init() {
        backend = std::make_unique<FakeBackend>();
        // The third argument is either the path of a fixture file or the JSON itself, as the next
        // route shows. The status is 200 unless one is given.
        backend->routeJson("GET", "/api/sample", "harness/sample.json");
        backend->routeJson("POST", "/api/inline", R"({"ok":true})", 201);
        // The byte 0xE9 is "é" in Latin-1 but no valid UTF-8 on its own, so this route shows that
        // a body is sent byte for byte, without conversion.
        backend->route("GET", "/api/latin1",
                       FakeReply{.status = 423,
                                 .body = "caf\xe9",
                                 .contentType = "text/plain; charset=iso-8859-1",
                                 .headers = {{"X-Extra", "yes"}}});
        // A route can also be a function that builds the reply from the recorded request, here
        // from its body and one query value.
        backend->route("PUT", "/api/echo", [](const RecordedRequest& request) {
            return FakeReply{.body = request.body + '|' + request.query.queryItemValue("name").toUtf8(),
                             .contentType = "text/plain; charset=utf-8"};
        });
    }

    // Destroying the backend ends its open connections before the next init. The reset does no
    // harm when a test has already dropped the backend itself.
    void cleanup() { backend.reset(); }

    void baseUrlIsLoopback() {
        QVERIFY(backend->port() != 0);
        QCOMPARE(backend->baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(backend->port()));
    }

    void answersRoutes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("replyBody");
        QTest::addColumn<QByteArray>("extraHeader");

        const QByteArray json = "application/json; charset=utf-8";
        const QByteArray sample = zanthor::test::fixture(QStringLiteral("harness/sample.json"));
        QTest::newRow("fixture file") << QByteArray("GET") << "/api/sample" << QByteArray() << 200 << json << sample
                                      << QByteArray();
        // Routes are matched by path alone, so a query does not lead to another answer.
        QTest::newRow("query ignored") << QByteArray("GET") << "/api/sample?page=2&q=x" << QByteArray() << 200 << json
                                       << sample << QByteArray();
        QTest::newRow("inline json with status") << QByteArray("POST") << "/api/inline" << QByteArray("{}") << 201
                                                 << json << QByteArray(R"({"ok":true})") << QByteArray();
        QTest::newRow("code route, latin-1 charset")
            << QByteArray("GET") << "/api/latin1" << QByteArray() << 423 << QByteArray("text/plain; charset=iso-8859-1")
            << QByteArray("caf\xe9") << QByteArray("yes");
        // The bytes E1 BB 9F are the UTF-8 form of "ở". The name therefore decodes to "Phở", and
        // with the body "abc" the echo gives "abc|Phở".
        QTest::newRow("code route reads the request")
            << QByteArray("PUT") << "/api/echo?name=Ph%E1%BB%9F" << QByteArray("abc") << 200
            << QByteArray("text/plain; charset=utf-8") << QByteArray("abc|Phở") << QByteArray();
    }

    void answersRoutes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, replyBody);
        QFETCH(QByteArray, extraHeader);

        auto* reply = send(method, target, body);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->rawHeader("Content-Type"), contentType);
        // rawHeader gives an empty array for a header that is missing, so the rows with an empty
        // last column also check that no extra header appears.
        QCOMPARE(reply->rawHeader("X-Extra"), extraHeader);
        QCOMPARE(reply->readAll(), replyBody);
    }

    void unknownRouteAnswers404Json_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown path") << QByteArray("GET") << "/api/missing";
        // A route belongs to a method and a path together: GET is known for this path, DELETE is
        // not.
        QTest::newRow("known path, other method") << QByteArray("DELETE") << "/api/sample";
    }

    void unknownRouteAnswers404Json() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);

        auto* reply = send(method, path);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        const QJsonDocument body = QJsonDocument::fromJson(reply->readAll());
        QVERIFY(body.isObject());
        QCOMPARE(body["path"].toString(), path);
        // A client that prefers the server's "message" must fall back to its own 404 text.
        QVERIFY(!body.object().contains(QStringLiteral("message")));
        // Requests without a route are recorded as well, so a test can find out that a client
        // called something unexpected.
        QCOMPARE(backend->lastRequest(path)->method, method);
    }

    void delayedReplyArrivesAfterDelay() {
        constexpr int delayMs = 300;
        backend->route("GET", "/slow", FakeReply{.body = "{}", .delayMs = delayMs});
        QElapsedTimer clock;
        // The clock starts before the request is sent, so the measured time includes the full
        // delay and can't fall short of it through late timing.
        clock.start();
        auto* slow = send("GET", "/slow");
        QTRY_VERIFY(slow->isFinished());
        QVERIFY(clock.elapsed() >= delayMs);
        QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(slow->readAll(), QByteArray("{}"));
    }

    void heldRepliesWaitForTheirRelease() {
        backend->route("GET", "/slow", FakeReply{.body = "{}", .held = true});
        auto* slow = send("GET", "/slow");
        auto* left = send("GET", "/slow");
        // Both requests must have reached the server before the next step; otherwise the release
        // could come before one of them is held, and that one would wait on.
        QTRY_COMPARE(backend->heldCount(), 2);
        auto* fast = send("GET", "/api/sample");
        // The server keeps answering while replies are held.
        QTRY_VERIFY(fast->isFinished());
        QVERIFY(!slow->isFinished());
        // One client leaves while its reply is held. The release then has to pass over the dead
        // connection and still answer the other, and the count must drop to 0 at once.
        left->abort();
        backend->releaseHeldReplies();
        QCOMPARE(backend->heldCount(), 0);
        QTRY_VERIFY(slow->isFinished());
        QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(slow->readAll(), QByteArray("{}"));
    }

    void abandonedDelayedReplyIsDropped() {
        backend->route("GET", "/slow", FakeReply{.body = "{}", .delayMs = 300});
        auto* abandoned = send("GET", "/slow");
        // Aborting before the request arrives would leave no pending reply to abandon, so the test
        // waits for the record first.
        QTRY_COMPARE(backend->requestCount(), 1);
        abandoned->abort();
        // Timers of equal length fire in order: this reply comes after the abandoned one was due.
        auto* next = send("GET", "/slow");
        QTRY_VERIFY(next->isFinished());
        QCOMPARE(next->error(), QNetworkReply::NoError);
    }

    void pendingReplyEndsWithBackend() {
        // The delay of 60 seconds is far beyond the default QTRY timeout of 5 seconds, so the
        // reply can finish in time only because the backend goes away.
        backend->route("GET", "/slow", FakeReply{.body = "{}", .delayMs = 60000});
        auto* reply = send("GET", "/slow");
        QTRY_COMPARE(backend->requestCount(), 1);
        backend.reset();
        QTRY_VERIFY(reply->isFinished());
        // The client must see an error, not an empty success, when the server disappears before
        // answering.
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }

    void recordsRequestAsSent() {
        const QByteArray body = R"({"name":"Phở bò","note":null})";
        const QByteArray rawQuery = "name=C%C3%A0%20ph%C3%AA&tag=a%26b&tag=2";
        // A plain socket gives full control over the bytes. The network client would add headers
        // of its own, and the exact list of names and their order could not be checked.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        // Content-Length counts bytes, which is what QByteArray::size returns. The Vietnamese
        // letters take several bytes each, so a count of characters would cut the body short.
        socket.write("POST /api/orders?" + rawQuery +
                     " HTTP/1.1\r\n"
                     "Host: 127.0.0.1\r\n"
                     "x-status-order: 2\r\n"
                     "Content-Type: application/json\r\n"
                     "Accept: application/json\r\n"
                     "x-location: vi\r\n"
                     "Content-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QTRY_COMPARE(backend->requestCount(), 1);

        const RecordedRequest& request = backend->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/orders"));
        // The raw query stays percent-encoded, while the parsed one decodes on request. Splitting
        // comes before decoding, so "tag=a%26b&tag=2" gives the two values "a&b" and "2".
        QCOMPARE(request.rawQuery, QString::fromLatin1(rawQuery));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Cà phê"));
        QCOMPARE(request.query.allQueryItemValues(QStringLiteral("tag"), QUrl::FullyDecoded),
                 QStringList({QStringLiteral("a&b"), QStringLiteral("2")}));
        // Header names are kept in the order and letter case they arrived in.
        QList<QByteArray> names;
        for (const auto& header : request.headers)
            names.append(header.first);
        QCOMPARE(names, QList<QByteArray>(
                            {"Host", "x-status-order", "Content-Type", "Accept", "x-location", "Content-Length"}));
        // Looking up a header ignores case: the request carried "x-status-order".
        QCOMPARE(request.header("X-Status-Order"), QByteArray("2"));
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(request.body, body);
    }

    void requestLogHelpers() {
        QSignalSpy received(backend.get(), &FakeBackend::requestReceived);
        // Each request is finished before the next is sent, so the order of the log is fixed and
        // "last" has a clear meaning below.
        for (const QString target : {"/api/sample?n=1", "/api/inline", "/api/sample?n=2"}) {
            auto* reply = send(target == QLatin1String("/api/inline") ? "POST" : "GET", target);
            QTRY_VERIFY(reply->isFinished());
        }
        QCOMPARE(received.count(), 3);
        // The signal carries the method and the path without its query. Index 1 is the second
        // request, the only POST.
        QCOMPARE(received.at(1), QVariantList({QByteArray("POST"), QStringLiteral("/api/inline")}));
        QCOMPARE(backend->requestsTo(QStringLiteral("/api/sample")).size(), 2);
        // Two requests share this path and differ only in their query, so "n=2" shows that the
        // later one is returned.
        QCOMPARE(backend->lastRequest(QStringLiteral("/api/sample"))->rawQuery, QStringLiteral("n=2"));
        QVERIFY(!backend->lastRequest(QStringLiteral("/api/none")));

        // Clearing empties the log that both the count and the lookups use; a path that was found
        // before then gives no request.
        backend->clearRequests();
        QCOMPARE(backend->requestCount(), 0);
        QVERIFY(!backend->lastRequest(QStringLiteral("/api/sample")));
    }
};

ZANTHOR_TEST(FakeBackendTest)
#include "tst_fake_backend.moc"
