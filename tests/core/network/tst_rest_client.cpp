/*
 * Sends requests through the REST client to a local fake back end and checks both what arrives
 * there and what the caller gets back. The client asks for the login context and pings through two
 * callbacks that read this class's fields, so a test steers it by changing those fields, even
 * between two requests. HTTP statuses come back as replies, a timeout among them as a 408, while a
 * failed ping or a broken connection ends the call with an exception. The fault proxy stands
 * between client and back end where a reply has to get lost.
 */
#include "support/fake_backend.h"
#include "support/fake_printer.h"
#include "support/fault_proxy.h"
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "core/network/api_url.h"
#include "core/network/app_exception.h"
#include "core/network/late_reply.h"
#include "core/network/network_exception.h"
#include "core/network/rest_client.h"
#include "core/network/rest_client_provider.h"
#include "core/platform/secret_store.h"
#include "core/services/host_ping_provider.h"
#include "core/storages/local_storage.h"
#include "support/record_test_helpers.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;
using zanthor::test::Fault;
using zanthor::test::FaultProxy;
using zanthor::test::FaultScope;
using zanthor::test::RecordedRequest;

namespace {

// The order of this list is itself checked: the client has to send these headers in this sequence.
const QList<QByteArray> kStandardHeaders{"Content-Type",   "Accept",     "Authorization",
                                         "x-status-order", "x-location", "x-device-id"};

// Position of each standard header among those received, in the order they arrived.
QList<qsizetype> headerPositions(const RecordedRequest& request) {
    QList<qsizetype> positions;
    for (const QByteArray& name : kStandardHeaders) {
        qsizetype found = -1;
        // The loop runs on after a match, so a repeated header gives its last position; a header
        // that is absent keeps -1.
        for (qsizetype i = 0; i < request.headers.size(); ++i) {
            if (request.headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        positions << found;
    }
    return positions;
}

// The text of the failure of the given type that the call ended with; empty for any other end.
template <typename Failure, typename T>
QString failureOf(QCoro::Task<T> task) {
    // Settling keeps the exception as a pointer instead of letting it out here, so that it can be
    // rethrown below and matched by type. A failure of another type ends in the empty text, which
    // then fails the caller's comparison.
    const auto settled = zanthor::test::settle(std::move(task));
    try {
        if (settled.failure)
            std::rethrow_exception(settled.failure);
    } catch (const Failure& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return {};
}

} // namespace

class TestRestClient : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<FakeBackend> backend;
    // The client gets this through a callback that returns a copy, so a change made here after the
    // client was built still reaches it.
    LoginContext context;
    std::unique_ptr<RestClient> client;
    // Hosts in the order they were pinged; a host pinged twice stands here twice.
    QStringList pinged;
    bool pingAnswers = true;

    // Notes the host and answers as pingAnswers says.
    HostPing ping() {
        // The captured pointer lives in the lambda object and not in the coroutine it starts, so
        // the HostPing has to outlive each ping it has begun.
        return [this](QString host) -> QCoro::Task<bool> {
            pinged << host;
            co_return pingAnswers;
        };
    }

    // A client of the test's login context that pings through ping(). The client itself reports nothing; its
    // repositories do.
    std::unique_ptr<RestClient> makeClient(std::unique_ptr<QNetworkAccessManager> inner) {
        // The context callback runs on this object's fields, so the test object has to outlive the
        // client it makes here.
        return std::make_unique<RestClient>(
            std::move(inner), [this] { return context; }, ping(), [](ErrorLogModel) {});
    }

    QUrl url(const QString& path) const { return QUrl(backend->baseUrl() + path); }

    // The body is dropped for a GET, which lets tests pass "{}" for each verb. Any verb other than
    // GET and POST goes out as a PUT, so a DELETE has to use send() directly.
    QCoro::Task<RestReply> call(RestClient& client, const QByteArray& verb, const QUrl& target,
                                const QString& body = {}) {
        if (verb == "GET")
            return client.get(target);
        if (verb == "POST")
            return client.post(target, body);
        return client.put(target, body);
    }

private slots:
    void initTestCase() {
        // Settings go to a file in the temporary folder and secrets stay in memory. Both are set
        // up once for the whole class, so stored values carry over from one test to the next,
        // unlike the fields that init() resets.
        QCoro::waitFor(
            LocalStorage::initialize(folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
        LocalStorage::initializeDeviceConfig();
    }

    void init() {
        // A new back end starts with no recorded requests, which the exact counts in the tests
        // rely on. It has to come before the context, which takes its address.
        backend = std::make_unique<FakeBackend>();
        backend->routeJson("GET", "/v1/echo", R"({"ok":true})");
        backend->routeJson("POST", "/v1/echo", R"({"ok":true})");
        backend->routeJson("PUT", "/v1/echo", R"({"ok":true})");
        context = LoginContext{.serverAddress = backend->baseUrl(),
                               .token = QStringLiteral("tok-1"),
                               .deviceId = QStringLiteral("6f1c2a60-1b2c-11f0-8000-0242ac120002"),
                               .typeOrder = 1,
                               .language = QStringLiteral("en")};
        client = makeClient(std::make_unique<QNetworkAccessManager>());
        pinged.clear();
        pingAnswers = true;
    }

    void cleanup() {
        // The client goes first, so it never outlives the server it talks to.
        client.reset();
        backend.reset();
    }

    void standardHeaders_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray("application/json");
        // POST is the one verb whose content type names a charset.
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("application/json; charset=utf-8");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("application/json");
    }

    void standardHeaders() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, contentType);
        // The Vietnamese letters take more than one byte each in UTF-8, so a body encoded in
        // another way would not match at the back end.
        const QString body = verb == "GET" ? QString() : QStringLiteral(R"({"name":"Phở bò"})");

        const RestReply reply = QCoro::waitFor(call(*client, verb, url("/v1/echo"), body));

        QCOMPARE(reply.statusCode, 200);
        const RecordedRequest request = *backend->lastRequest("/v1/echo");
        QCOMPARE(request.method, verb);
        const QList<qsizetype> positions = headerPositions(request);
        // Checked before the order, since a -1 in front would still count as sorted.
        QVERIFY2(!positions.contains(-1), "a standard header is missing");
        // The positions follow kStandardHeaders, so rising numbers mean the same order on the
        // wire. Other headers may stand between them: 1, 2, 3, 5, 6, 7 passes, while 2, 1, 3, 5,
        // 6, 7 does not.
        QVERIFY2(std::is_sorted(positions.cbegin(), positions.cend()), "the standard headers are out of order");
        QCOMPARE(request.header("Content-Type"), contentType);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(request.header("x-status-order"), QByteArray("1"));
        QCOMPARE(request.header("x-location"), QByteArray("en"));
        QCOMPARE(request.header("x-device-id"), context.deviceId.toUtf8());
        QCOMPARE(request.body, body.toUtf8());
        // The ping gets the bare host, without scheme or port, and runs once for the request.
        QCOMPARE(pinged, QStringList{QStringLiteral("127.0.0.1")});
    }

    void sendKeepsOwnHeadersAndReplacesStandardOnes() {
        QNetworkRequest request(url("/v1/echo"));
        // Two of these names clash with standard headers and have to lose their values; the third
        // is unknown to the client and has to survive.
        request.setRawHeader("Content-Type", "text/plain");
        request.setRawHeader("Authorization", "Basic abc");
        request.setRawHeader("X-Own", "kept");

        QCoro::waitFor(client->send(request, "PUT", QByteArray("{}")));

        const RecordedRequest received = *backend->lastRequest("/v1/echo");
        QCOMPARE(received.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(received.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(received.header("X-Own"), QByteArray("kept"));
        // Reading one value by name would not show a second Authorization header, so the matching
        // entries are counted: the client has to replace the caller's header and not add another.
        const auto authorizations =
            std::count_if(received.headers.cbegin(), received.headers.cend(),
                          [](const auto& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
        QCOMPARE(authorizations, 1);
    }

    // The client a container builds reads its login context from the settings store and the catalogue at each
    // request, and pings through the container's ping.
    void storedValuesAreReadAtEachRequest() {
        // These values are in place before the container exists; the token and the order type then
        // change between the two requests while the client stays the same. A client that kept its
        // first context would send the old token again.
        LocalStorage::setApiUrl(backend->baseUrl());
        QCoro::waitFor(LocalStorage::setToken(QStringLiteral("tok-1")));
        LocalStorage::setTypeOrderWaiter(1);
        // Sets the language for as long as this object lives, so it has to stay in scope while the
        // requests run.
        const zanthor::test::LanguageScope english(QStringLiteral("en"));
        ProviderContainer container({override(hostPingProvider, [this](Ref&) { return ping(); })});
        const std::shared_ptr<RestClient> stored = container.read(restClientProvider);
        QCoro::waitFor(stored->get(url("/v1/echo")));
        // An empty token does not remove the header: the second request still carries the scheme
        // word alone.
        QCoro::waitFor(LocalStorage::setToken(QString()));
        LocalStorage::setTypeOrderWaiter(2);
        QCoro::waitFor(stored->get(url("/v1/echo")));

        const QList<RecordedRequest> requests = backend->requestsTo("/v1/echo");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(requests[0].header("x-status-order"), QByteArray("1"));
        QCOMPARE(requests[0].header("x-location"), QByteArray("en"));
        QCOMPARE(requests[0].header("x-device-id"), LocalStorage::getMakeDeviceId().toUtf8());
        QVERIFY(!requests[0].header("x-device-id").isEmpty());
        // "Bearer " goes out; the server's parser drops the trailing blank of a header value.
        QCOMPARE(requests[1].header("Authorization").trimmed(), QByteArray("Bearer"));
        QCOMPARE(requests[1].header("x-status-order"), QByteArray("2"));
        QCOMPARE(pinged, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}));
    }

    void pathGoesToTheServerOfTheContextAtEachRequest_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
    }

    void pathGoesToTheServerOfTheContextAtEachRequest() {
        QFETCH(QByteArray, verb);
        FakeBackend other;
        other.routeJson(verb, "/v1/echo", R"({"ok":true})");
        // The value holds a blank and an ampersand on purpose. Left unencoded, the ampersand would
        // end the value at "a b" and start another parameter; encoded, it travels as a%20b%26c and
        // is read back whole.
        const QUrl path = urlWithQuery(QStringLiteral("/v1/echo"), {{QStringLiteral("q"), QStringLiteral("a b&c")}});

        QCOMPARE(client->resolve(path), QUrl(backend->baseUrl() + QStringLiteral("/v1/echo?q=a%20b%26c")));
        QCOMPARE(QCoro::waitFor(call(*client, verb, path, "{}")).statusCode, 200);
        // Only the context changes here. The same path now has to reach the second server, and the
        // first one has to stay at one request.
        context.serverAddress = other.baseUrl();
        QCOMPARE(QCoro::waitFor(call(*client, verb, path, "{}")).statusCode, 200);

        QCOMPARE(backend->requestsTo("/v1/echo").size(), 1);
        QCOMPARE(backend->lastRequest("/v1/echo")->query.queryItemValue("q", QUrl::FullyDecoded),
                 QStringLiteral("a b&c"));
        QCOMPARE(other.requestsTo("/v1/echo").size(), 1);
        // A complete address is sent where it points, whatever the context says.
        QCOMPARE(client->resolve(url("/v1/echo")), url("/v1/echo"));
    }

    void unreadableAddressSkipsThePing() {
        // With no server address there is no host to ping. The ping is also set to fail, so a
        // client that pinged all the same would end in an exception instead of the 200. The
        // request still has somewhere to go because its address is complete.
        context.serverAddress = std::nullopt;
        pingAnswers = false;

        const RestReply reply = QCoro::waitFor(client->get(url("/v1/echo")));

        QCOMPARE(reply.statusCode, 200);
        QVERIFY(pinged.isEmpty());
    }

    void failedPingSendsNothing_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
    }

    void failedPingSendsNothing() {
        QFETCH(QByteArray, verb);
        // The ping goes to the host of the context, while the request itself points at the running
        // back end. A request sent in spite of the failed ping would therefore arrive and be
        // counted below.
        context.serverAddress = QStringLiteral("http://10.9.8.7:8000/api");
        pingAnswers = false;

        const QString failure = failureOf<SocketException>(call(*client, verb, url("/v1/echo"), "{}"));

        QCOMPARE(failure, QStringLiteral("SocketException: UNABLE_TO_PING_THE_SERVER"));
        QCOMPARE(pinged, QStringList{QStringLiteral("10.9.8.7")});
        QCOMPARE(backend->requestCount(), 0);
    }

    void slowGetEndsWith408WhileTheRequestRunsOn() {
        backend->route("GET", "/v1/slow", FakeReply{.body = R"({"late":true})", .held = true});
        auto manager = std::make_unique<QNetworkAccessManager>();
        // The spy is attached before the manager moves into the client; afterwards the test has no
        // handle on it.
        QSignalSpy finished(manager.get(), &QNetworkAccessManager::finished);
        client = makeClient(std::move(manager));
        // The back end holds the reply until it is released, so these 200 ms are sure to run out.
        client->setTimeout(200ms);

        const RestReply reply = QCoro::waitFor(client->get(url("/v1/slow")));

        // Running out of time is reported as a reply and not as an exception, with a body that
        // AppException turns into the text for the user.
        QCOMPARE(reply.statusCode, 408);
        QVERIFY(reply.headers.isEmpty());
        QCOMPARE(reply.body, QByteArray("Request Timeout"));
        QCOMPARE(reply.text(), QStringLiteral("Request Timeout"));
        QCOMPARE(AppException::fromHttpResponse(reply).messageError, QStringLiteral("Thời gian yêu cầu quá hạn"));
        // A GET changes nothing on the server, so its 408 carries no handle for the late answer,
        // unlike that of a POST.
        QVERIFY(!reply.lateReply);
        // Not cancelled: the late reply still arrives, and is dropped.
        QCOMPARE(finished.count(), 0);
        // Waits until the request has reached the back end, since releasing earlier would find
        // nothing held and the reply would never come.
        QTRY_COMPARE(backend->heldCount(), 1);
        backend->releaseHeldReplies();
        QTRY_COMPARE(finished.count(), 1);
    }

    // A POST past the time limit is still listened for until its late bound: its reply, when it comes, goes to
    // the handle its 408 carries; at the bound the request is aborted and the handle ends without an answer.
    // Either way the reply object goes.
    void aTimedOutPostIsListenedForUntilItsBound_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("the reply comes") << true;
        QTest::newRow("no reply within the bound") << false;
    }
    void aTimedOutPostIsListenedForUntilItsBound() {
        QFETCH(bool, answered);
        backend->route("POST", "/v1/slow", FakeReply{.status = 201, .body = R"({"late":true})", .held = true});
        auto manager = std::make_unique<QNetworkAccessManager>();
        // Kept because the client takes over the manager, whose children are looked through at the
        // end.
        QNetworkAccessManager* const inner = manager.get();
        client = makeClient(std::move(manager));
        client->setTimeout(200ms);
        // Ten minutes keep the bound out of the way of the case that is answered; 400 ms let the
        // other case reach it within the test's waiting time.
        client->setLateReplyBound(answered ? std::chrono::milliseconds(10min) : 400ms);

        const RestReply reply = QCoro::waitFor(client->post(url("/v1/slow"), QStringLiteral("{}")));

        QCOMPARE(reply.statusCode, 408);
        QVERIFY(reply.timedOut);
        const std::shared_ptr<LateReply> late = reply.lateReply;
        QVERIFY(late);
        QTRY_COMPARE(backend->heldCount(), 1);
        if (answered) {
            // The 408 has already been returned, yet the request is still open, so its handle has
            // to be undecided until the reply is released.
            QCOMPARE(late->state(), LateReply::State::pending);
            backend->releaseHeldReplies();
        }
        // The handle leaves the pending state in one of two ways: arrived with the server's reply,
        // or ended once the bound has passed.
        QTRY_COMPARE(late->state(), answered ? LateReply::State::arrived : LateReply::State::ended);
        if (answered) {
            QCOMPARE(late->reply().statusCode, 201);
            QCOMPARE(late->reply().body, QByteArray(R"({"late":true})"));
        }
        // Network replies are children of their manager, so an empty list shows that neither way
        // leaves a reply object behind.
        QTRY_VERIFY(inner->findChildren<QNetworkReply*>().isEmpty());
        // Neither the timeout nor the bound may send the POST a second time.
        QCOMPARE(backend->requestsTo(QStringLiteral("/v1/slow")).size(), 1);
        backend->releaseHeldReplies();
    }

    void putHasNoTimeLimit() {
        // Six times the limit set below, so a PUT that kept to the limit would end with a 408
        // before this reply comes.
        constexpr int delayMs = 600;
        backend->route("PUT", "/v1/slow", FakeReply{.body = R"({"late":true})", .delayMs = delayMs});
        client->setTimeout(100ms);

        const RestReply reply = QCoro::waitFor(client->put(url("/v1/slow"), QStringLiteral("{}")));

        QCOMPARE(reply.statusCode, 200);
        QCOMPARE(reply.body, QByteArray(R"({"late":true})"));
    }

    void replyText_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString pho = QStringLiteral("Phở");
        // The last letter takes three bytes in UTF-8. Read as Latin-1, the word would come out
        // five characters long instead of three, so a wrong choice of charset shows.
        QTest::newRow("utf-8 charset") << QByteArray("application/json; charset=utf-8") << pho.toUtf8() << pho;
        QTest::newRow("quoted charset, any case") << QByteArray("text/plain; Charset=\"UTF-8\"") << pho.toUtf8() << pho;
        QTest::newRow("json without charset is UTF-8") << QByteArray("application/json") << pho.toUtf8() << pho;
        QTest::newRow("+json without charset is UTF-8")
            << QByteArray("application/problem+json") << pho.toUtf8() << pho;
        // The byte E9 is é in Latin-1 and not valid UTF-8 on its own, so these rows fail if the
        // text is read as UTF-8.
        QTest::newRow("latin-1 charset") << QByteArray("text/html; charset=iso-8859-1") << QByteArray("caf\xe9")
                                         << QStringLiteral("café");
        QTest::newRow("no charset, not json, is Latin-1")
            << QByteArray("text/plain") << QByteArray("caf\xe9") << QStringLiteral("café");
        QTest::newRow("no content type is Latin-1") << QByteArray() << QByteArray("caf\xe9") << QStringLiteral("café");
        // A charset that Qt does not know falls back to Latin-1 and does not fail the call.
        QTest::newRow("unknown charset is Latin-1")
            << QByteArray("text/plain; charset=x-no-such-charset") << QByteArray("caf\xe9") << QStringLiteral("café");
    }

    void replyText() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        backend->route("GET", "/v1/text", FakeReply{.status = 502, .body = body, .contentType = contentType});

        const RestReply reply = QCoro::waitFor(client->get(url("/v1/text")));

        QCOMPARE(reply.statusCode, 502); // a status is returned, never judged
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.text(), text);
    }

    void refusedConnectionIsAFailure() {
        // Listening without naming a port makes the system pick a free one. Closing the server
        // again leaves a port number on which nothing answers, so the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const QUrl target(QStringLiteral("http://127.0.0.1:%1/v1/login").arg(port));

        const QString failure = failureOf<ClientException>(client->get(target));

        // The text is compared in full because AppException works from it: the next check builds
        // the user's message from this same string.
        QCOMPARE(failure, QStringLiteral("ClientException with Connection refused, uri=") + target.toString());
        QCOMPARE(AppException(failure).messageError, QStringLiteral("❌ Kết nối bị từ chối \nConnection refused"));
    }

    // A change that never reached the server may be sent again.
    void aChangeToAClosedPortWasNotSent_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
    }

    void aChangeToAClosedPortWasNotSent() {
        QFETCH(QByteArray, verb);
        // The path is relative, so the client resolves it against this closed port.
        context.serverAddress = QStringLiteral("http://127.0.0.1:%1").arg(zanthor::test::closedPort());

        const auto settled = zanthor::test::settle(call(*client, verb, QUrl("/v1/once"), "{}"));

        QVERIFY(settled.failure);
        try {
            std::rethrow_exception(settled.failure);
        } catch (const ClientException& failure) {
            // The connection was never made, so the client can be sure of this outcome; a reply
            // lost after sending gives unknown instead.
            QCOMPARE(failure.outcome(), CallOutcome::notSent);
        }
    }

    // A redirect would carry the token to whatever host it names.
    void redirectIsNotFollowed_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
    }

    void redirectIsNotFollowed() {
        QFETCH(QByteArray, verb);
        FakeBackend elsewhere;
        elsewhere.routeJson(verb, "/v1/echo", R"({"ok":true})");
        // Points at a second server that would answer the same verb with a 200, so a redirect that
        // was followed would show both in the status and in that server's count.
        const QByteArray target = (elsewhere.baseUrl() + QStringLiteral("/v1/echo")).toUtf8();
        backend->route(verb, "/v1/moved",
                       FakeReply{.status = 302, .body = {}, .contentType = {}, .headers = {{"Location", target}}});

        const RestReply reply = QCoro::waitFor(call(*client, verb, url("/v1/moved"), "{}"));

        // The caller gets the redirect itself, with its Location header, and can decide what to do
        // with it.
        QCOMPARE(reply.statusCode, 302);
        QCOMPARE(reply.header("Location"), target);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // Qt's HTTP channel sends a request again by itself when the connection closes before the reply header;
    // a change must reach the back end once, while a GET may still be tried again.
    void aChangeWhoseReplyIsLostIsWrittenOnce_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }

    void aChangeWhoseReplyIsLostIsWrittenOnce() {
        QFETCH(QByteArray, verb);
        backend->routeJson(verb, "/v1/once", R"({"ok":true})");
        FaultProxy proxy(backend->port());
        // The fault hits each request and not just the first, so a resend would lose its reply as
        // well and could not turn the call into a success.
        proxy.inject(Fault::lostReply, FaultScope::everyRequest);
        // Only the context points at the proxy; the relative path below makes the request pass
        // through it to the back end.
        context.serverAddress = proxy.baseUrl();
        // call() would send a DELETE as a PUT, so that verb goes through send().
        auto sending = verb == "DELETE" ? client->send(QNetworkRequest(QUrl("/v1/once")), verb, "{}")
                                        : call(*client, verb, QUrl("/v1/once"), "{}");

        const auto settled = zanthor::test::settle(std::move(sending));

        QVERIFY(settled.failure);
        try {
            std::rethrow_exception(settled.failure);
        } catch (const ClientException& failure) {
            // The request went out but no answer came back, so the client cannot tell whether the
            // change was made.
            QCOMPARE(failure.outcome(), CallOutcome::unknown);
        }
        // Counted at the back end, behind the proxy, so this is what really arrived and not what
        // the client believes it sent.
        QCOMPARE(backend->requestsTo("/v1/once").size(), 1);
        QCOMPARE(backend->requestsTo("/v1/once").constFirst().body, QByteArray("{}"));
    }

    // The fault above does make Qt resend: without the client's guard, the back end gets the POST twice.
    void theLostReplyFaultMakesAPlainPostResend() {
        backend->routeJson("POST", "/v1/once", R"({"ok":true})");
        FaultProxy proxy(backend->port());
        proxy.inject(Fault::lostReply, FaultScope::everyRequest);
        QNetworkAccessManager plain;
        QNetworkRequest request(QUrl(proxy.baseUrl() + QStringLiteral("/v1/once")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Declared after the manager, so the reply is destroyed before it.
        std::unique_ptr<QNetworkReply> reply(plain.post(request, QByteArrayLiteral("{}")));

        // Allows more than the usual five seconds, because Qt's own further attempts have to run
        // out first.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);

        // Two arrivals already prove a resend; how many more Qt makes is left open.
        QVERIFY2(backend->requestsTo("/v1/once").size() >= 2,
                 qPrintable(QString::number(backend->requestsTo("/v1/once").size())));
    }

    void aChangeSentInWholeStillReachesTheBackEnd_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("body");
        // The guard against resending must not disturb an ordinary change, so the rows cover its
        // body at the extremes: nothing at all, and 300000 bytes, too much to count on a single
        // write.
        QTest::newRow("POST, empty") << QByteArray("POST") << QByteArray();
        QTest::newRow("POST, large") << QByteArray("POST") << QByteArray(300000, 'x');
        QTest::newRow("PUT, Vietnamese") << QByteArray("PUT") << QStringLiteral("{\"n\":\"Phở bò\"}").toUtf8();
    }

    void aChangeSentInWholeStillReachesTheBackEnd() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, body);

        const RestReply reply = QCoro::waitFor(call(*client, verb, url("/v1/echo"), QString::fromUtf8(body)));

        QCOMPARE(reply.statusCode, 200);
        QCOMPARE(backend->requestsTo("/v1/echo").size(), 1);
        QCOMPARE(backend->lastRequest("/v1/echo")->body, body);
        // The length counts bytes and not characters: the Vietnamese body has 14 characters but
        // takes 17 bytes, as ở needs three and ò two.
        QCOMPARE(backend->lastRequest("/v1/echo")->header("Content-Length"), QByteArray::number(body.size()));
    }

    void bodyThatCannotBeDecodedIsAFailure() {
        // The length is given because the data holds a zero byte; without it the array would end
        // after three bytes. The start looks like gzip and the rest cannot be unpacked.
        backend->route("GET", "/v1/packed",
                       FakeReply{.body = QByteArray("\x1f\x8b\x08\x00 not really gzip", 20),
                                 .headers = {{"Content-Encoding", "gzip"}}});

        const QString failure = failureOf<ClientException>(client->get(url("/v1/packed")));

        // Only the start is compared, as the rest depends on the error text for the failed
        // unpacking.
        QVERIFY2(failure.startsWith(QStringLiteral("ClientException with Connection failed")), qPrintable(failure));
        QVERIFY(AppException(failure).messageError.startsWith(QStringLiteral("❌ Kết nối  thất bại \n")));
        // The client asks for an unpacked body, so this failure needs a server that packs its
        // reply regardless.
        QCOMPARE(backend->lastRequest("/v1/packed")->header("Accept-Encoding"), QByteArray("identity"));
    }
};

ZANTHOR_TEST(TestRestClient)
#include "tst_rest_client.moc"
