/*
 * These Qt tests run RepositoryFrame calls through a real RestClient against a local fake back
 * end, and check both what the caller gets and what is reported about a failure. The same fake
 * back end serves the API routes and receives the Telegram messages, so one object shows what was
 * requested and what was reported. A typical test sets a route, settles a call into a value or a
 * failure, then compares the exception's text and the lines and code blocks of the single report.
 * The tests on outcomes and late replies put a FaultProxy between client and back end, by calling
 * the proxy's address instead. The fixture is built anew for each test row, back end first, and
 * taken down in reverse.
 */
#include "support/fake_backend.h"
#include "support/fault_proxy.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/config/deployment_settings.h"
#include "base/l10n/l10n.h"
#include "core/network/api_url.h"
#include "core/network/late_reply.h"
#include "core/network/network_exception.h"
#include "core/network/repository_frame.h"
#include "core/network/rest_client.h"
#include "core/services/telegram_noti_service.h"
#include "models/responses/check_code_response.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>
#include <stdexcept>

using zanthor::test::kBotToken;
using zanthor::test::kUnexpected;

using namespace std::chrono_literals;
using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;
using zanthor::test::Fault;
using zanthor::test::FaultMethods;
using zanthor::test::FaultProxy;
using zanthor::test::FaultScope;
using zanthor::test::FormFields;
using zanthor::test::settle;
using zanthor::test::Settled;

namespace {

// Gives the rest of the first line that begins with the prefix. A missing line yields a marker,
// not an empty string, so it cannot be mistaken for a line that has nothing after its prefix.
QString lineStartingWith(const QString& report, const QString& start) {
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return QStringLiteral("<no such line>");
}

// The record leaves api unset, and the report then shows the address that was called. A test that
// wants another address there sets api on its own copy.
ErrorLogModel checkCodeRecord() {
    return ErrorLogModel{.action = AppLogAction::checkCodeWaiter, .modelInterface = QStringLiteral("checkCode: bool")};
}

} // namespace

// Test data columns store their values through Qt's meta-type system. The macro has to stand at
// global scope, outside the unnamed namespace and the class.
Q_DECLARE_METATYPE(CallOutcome)

class TestRepositoryFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // Read at each ping, not when the client is built, so a test can change it after init() has
    // run.
    bool pingAnswers = true;
    std::shared_ptr<RestClient> client;

    QCoro::Task<bool> answerPing() const { co_return pingAnswers; }
    QList<FormFields> reports() const { return backend->telegramMessages(kBotToken); }
    // Reports arrive apart from the call that caused them, hence the wait of up to 5 seconds. No
    // report, or more than one, gives an empty string, which lineStartingWith() turns into its
    // marker, so comparisons against an expected line fail in both cases.
    QString onlyReport() {
        if (!QTest::qWaitFor([&] { return !reports().isEmpty(); }, 5000))
            return {};
        return reports().size() == 1 ? zanthor::test::formValue(reports().constFirst(), QStringLiteral("text"))
                                     : QString();
    }

    // The two readers of a GET: on the UI thread, and on a worker thread for the largest replies.
    static void addReaderColumn() { QTest::addColumn<bool>("onWorker"); }
    // Adds the same row once for each reader. The name "success" gives "success, read in place"
    // with false and "success, read on a worker" with true. The flag is streamed first, so
    // addReaderColumn() must come before the other addColumn calls, and the values must follow in
    // the order and types of those columns.
    template <typename... Values>
    static void addRowPerReader(const char* name, const Values&... values) {
        // The fold expands to row << onWorker << first << second and so on; with no values it
        // leaves just the flag.
        for (const bool onWorker : {false, true})
            ((QTest::addRow("%s, %s", name, onWorker ? "read on a worker" : "read in place") << onWorker)
             << ... << values);
    }
    // Both branches take the same record and address and differ only in the reader, so a test can
    // expect identical results from either. The path is appended to the back end's address, so it
    // needs its leading slash.
    Settled<CheckCodeResponse> getThrough(bool onWorker, const QString& path) {
        const QUrl url(backend->baseUrl() + path);
        if (onWorker)
            return settle(RepositoryFrame::getLargeRecord<CheckCodeResponse>(client, checkCodeRecord(), url));
        return settle(RepositoryFrame::getRecord<CheckCodeResponse>(client, checkCodeRecord(), url));
    }

private slots:
    // Qt Test calls this before every test function and every data row, so routes, recorded
    // requests and timeouts do not carry over.
    void init() {
        backend = std::make_unique<FakeBackend>();
        backend->routeTelegram(kBotToken);
        DeploymentSettings settings;
        // Reports go to the fake back end too, under the token routed above; reports() reads them
        // back from there.
        settings.telegramApiUrl = backend->baseUrl();
        settings.telegramBotToken = kBotToken;
        settings.telegramChatId = QStringLiteral("-100200300");
        // The settings are captured by value because the local variable ends with init(). The
        // fixed clock makes the header predictable: 5 March 2026, 14:07 is expected as "05-03-2026
        // 14:07".
        const auto reports = std::make_shared<TelegramNotiService>(
            [settings] { return settings; }, [] { return DateTime::local(2026, 3, 5, 14, 7); },
            std::make_shared<zanthor::test::FixtureStoredData>());
        // The ping is answered by answerPing() whatever address it is given, so no ping request
        // reaches the back end. Its lambda holds this, which stays valid because cleanup() drops
        // the client while the fixture object still exists.
        client = std::make_shared<RestClient>(
            std::make_unique<QNetworkAccessManager>(),
            [address = backend->baseUrl()] { return LoginContext{.serverAddress = address}; },
            [this](QString) { return answerPing(); }, TelegramNotiService::reportsTo(reports));
        // One fixture object serves all tests, and some of them turn the ping off, so the field
        // has to be restored here.
        pingAnswers = true;
    }

    // The client goes first, so its network manager is destroyed while the server it talks to
    // still exists. Qt Test calls this after a failed test as well.
    void cleanup() {
        client.reset();
        backend.reset();
    }

    void successReturnsTheRecordAndReportsNothing_data() {
        addReaderColumn();
        addRowPerReader("success");
    }
    // Proves that nothing was reported without waiting for a timeout: a second call fails on
    // purpose, and the one report found must be about that call.
    void successReturnsTheRecordAndReportsNothing() {
        QFETCH(bool, onWorker);
        backend->routeJson("GET", "/v1/qr-code", R"({"data":{"checkCode":true,"appCheck":"ok"}})");
        backend->routeJson("GET", "/v1/other", R"({"message":"Không được"})", 403);

        const auto done = getThrough(onWorker, QStringLiteral("/v1/qr-code"));
        // A failed QVERIFY returns from the test, so the value is not dereferenced when the call
        // failed.
        QVERIFY(done.value);
        QCOMPARE(done.value->data.checkCode, true);
        QCOMPARE(done.value->data.appCheck, QStringLiteral("ok"));

        // Only the failing call that follows is reported.
        getThrough(onWorker, QStringLiteral("/v1/other"));
        // Had the success been reported as well, there would be two messages, onlyReport() would
        // give an empty string and this would compare the marker instead.
        QCOMPARE(lineStartingWith(onlyReport(), QStringLiteral("*- Error: * ")), QStringLiteral("Không được"));
    }

    // The text column is what the exception tells the user, errorLine is what the report says, and
    // responseBlock is the report's second code block. A timeout of 0 keeps the client's own
    // limit, and an empty errorLine skips that comparison.
    void failuresAreReportedAndThrown_data() {
        addReaderColumn();
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QString>("responseBlock");

        const QByteArray busy = R"({"message":"Máy chủ bận"})";
        // The back end's own message is used for both user and report, while the block keeps the
        // raw body: [500, {"message":"Máy chủ bận"}].
        addRowPerReader("500 with a message", FakeReply{.status = 500, .body = busy}, 0, QStringLiteral("Máy chủ bận"),
                        QStringLiteral("Máy chủ bận"), QStringLiteral("[500, ") + QString::fromUtf8(busy) + "]");
        // There is no message to take from html, so a general server error text stands in for it;
        // the block still shows the body as received.
        addRowPerReader("502 with an html body",
                        FakeReply{.status = 502, .body = "<html>Bad gateway</html>", .contentType = "text/html"}, 0,
                        QStringLiteral("Sự cố phía máy chủ"), QStringLiteral("Sự cố phía máy chủ"),
                        QStringLiteral("[502, <html>Bad gateway</html>]"));
        // A good status is not enough: the call fails because the body cannot be read as JSON.
        addRowPerReader("200 that is no json",
                        FakeReply{.status = 200, .body = "<html>ok</html>", .contentType = "text/html"}, 0, kUnexpected,
                        QString(), QStringLiteral("[200, <html>ok</html>]"));
        // The reply is held for 1500 ms against a limit of 200 ms. The report then shows status
        // 408, although the back end was set to answer 200.
        addRowPerReader("no reply in time", FakeReply{.status = 200, .body = "{}", .delayMs = 1500}, 200,
                        S::current().request_timed_out(), S::current().request_timed_out(),
                        QStringLiteral("[408, Request Timeout]"));
    }

    void failuresAreReportedAndThrown() {
        QFETCH(bool, onWorker);
        QFETCH(FakeReply, reply);
        QFETCH(int, timeoutMs);
        QFETCH(QString, text);
        QFETCH(QString, errorLine);
        QFETCH(QString, responseBlock);
        backend->route("GET", "/v1/qr-code", reply);
        // Set before the call, since the limit has to be in force when the request starts.
        if (timeoutMs > 0)
            client->setTimeout(std::chrono::milliseconds(timeoutMs));

        const auto done = getThrough(onWorker, QStringLiteral("/v1/qr-code"));

        QVERIFY(done.failure);
        QCOMPARE(RepositoryFrame::toAppException(done.failure).messageError, text);
        const QString report = onlyReport();
        // The first line joins the record's action with the time from the fixed clock in init().
        QCOMPARE(report.section(QLatin1Char('\n'), 0, 0), QStringLiteral("*🐛 checkCodeWaiter* - 05-03-2026 14:07"));
        if (!errorLine.isEmpty())
            QCOMPARE(lineStartingWith(report, QStringLiteral("*- Error: * ")), errorLine);
        QCOMPARE(lineStartingWith(report, QStringLiteral("*- API: * ")), backend->baseUrl() + "/v1/qr-code");
        // The first block is the request body, empty for a GET; the second is the status and body
        // of the reply.
        QCOMPARE(zanthor::test::RepositoryFixture::codeBlocks(report), (QStringList{QString(), responseBlock}));
    }

    void wrongTypeInReplyIsADataFormatFailure_data() {
        addReaderColumn();
        addRowPerReader("checkCode as text");
    }
    // The body is valid JSON, but checkCode holds the text "yes" where a bool is expected. The
    // failure therefore comes from building the record, and the detail about the types has to
    // reach both the user's text and the report.
    void wrongTypeInReplyIsADataFormatFailure() {
        QFETCH(bool, onWorker);
        backend->routeJson("GET", "/v1/qr-code", R"({"data":{"checkCode":"yes"}})");

        const auto done = getThrough(onWorker, QStringLiteral("/v1/qr-code"));

        const QString text = RepositoryFrame::toAppException(done.failure).messageError;
        QVERIFY2(text.startsWith(QStringLiteral("😭 Lỗi định dạng dữ liệu\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("is not a subtype of type")));
        QVERIFY(onlyReport().contains(QStringLiteral("is not a subtype of type")));
    }

    // A reply is read straight from its text as its decoded text reads: by its charset, and with bytes that are
    // no UTF-8 replaced.
    void aReplyReadsAsItsDecodedText_data() {
        addReaderColumn();
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("appCheck");
        const auto reply = [](const QByteArray& appCheck, const QByteArray& contentType) {
            return FakeReply{.body = "{\"data\":{\"checkCode\":true,\"appCheck\":\"" + appCheck + "\"}}",
                             .contentType = contentType};
        };
        // An escaped character, then one in UTF-8 bytes; then the same bytes cut short.
        const QByteArray utf8 = "Ph\\u1edf \xE1\xBB\x9F";
        const QString asLatin1 = QStringLiteral("Phở ") + QString::fromLatin1("\xE1\xBB\x9F");
        addRowPerReader("UTF-8", reply(utf8, "application/json; charset=utf-8"), QStringLiteral("Phở ở"));
        // JSON that names no charset is read as UTF-8; the text/plain row below, with the same
        // bytes, is read as Latin-1.
        addRowPerReader("JSON without a charset", reply(utf8, "application/json"), QStringLiteral("Phở ở"));
        addRowPerReader("UTF-8 bytes said to be Latin-1", reply(utf8, "application/json; charset=iso-8859-1"),
                        asLatin1);
        addRowPerReader("UTF-8 bytes of a text without a charset", reply(utf8, "text/plain"), asLatin1);
        // E1 BB is the start of a three-byte sequence without its last byte. Two replacement
        // characters are expected, one for each stray byte, not one for the whole sequence.
        addRowPerReader("bytes that are no UTF-8", reply("Ph\\u1edf \xE1\xBB", "application/json"),
                        QStringLiteral("Phở ") + QChar(QChar::ReplacementCharacter) +
                            QChar(QChar::ReplacementCharacter));
    }
    void aReplyReadsAsItsDecodedText() {
        QFETCH(bool, onWorker);
        QFETCH(FakeReply, reply);
        QFETCH(QString, appCheck);
        backend->route("GET", "/v1/qr-code", reply);

        const auto done = getThrough(onWorker, QStringLiteral("/v1/qr-code"));

        QVERIFY2(done.value, qPrintable(RepositoryFrame::failureText(done.failure)));
        QCOMPARE(done.value->data.appCheck, appCheck);
    }

    // With the ping refused, the call fails before its request is sent, so the report has an error
    // and an address but neither a request body nor a reply. The address needs no route for the
    // same reason.
    void failedPingReportsOnlyTheFirstFields() {
        pingAnswers = false;
        const QUrl url = urlWithQuery(backend->baseUrl() + "/v2/list-table-using",
                                      {{QStringLiteral("type_order"), QStringLiteral("15")},
                                       {QStringLiteral("printer_type"), QStringLiteral("[2, 4]")}});

        const auto done = settle(RepositoryFrame::getRecord<CheckCodeResponse>(client, checkCodeRecord(), url));

        QVERIFY(
            RepositoryFrame::toAppException(done.failure)
                .messageError.startsWith(QStringLiteral("❌ Không thể ping tới máy chủ\nUNABLE_TO_PING_THE_SERVER\n")));
        const QString report = onlyReport();
        // Underscores are escaped for Telegram's Markdown in the report only; the exception's text
        // above keeps them plain.
        QCOMPARE(lineStartingWith(report, QStringLiteral("*- Error: * ")),
                 QStringLiteral("SocketException: UNABLE\\_TO\\_PING\\_THE\\_SERVER"));
        // The record has no api of its own, so the full address with its query is reported, with
        // type_order written as type\_order.
        QCOMPARE(lineStartingWith(report, QStringLiteral("*- API: * ")), url.toString().replace("_", "\\_"));
        QCOMPARE(zanthor::test::RepositoryFixture::codeBlocks(report), (QStringList{QString(), QString()}));
        // Shows that the request itself was held back, not merely that the call failed.
        QVERIFY(backend->requestsTo(QStringLiteral("/v2/list-table-using")).isEmpty());
    }

    // The call goes to an address with ?order_id=15, while the record already names the address
    // without a query. The report must keep the record's address, and the body must appear in its
    // first block.
    void requestAndMethodAddressGoIntoTheRecord() {
        backend->routeJson("POST", "/v1/qr-code", R"({"message":"Sai"})", 400);
        ErrorLogModel record = checkCodeRecord();
        record.api = backend->baseUrl() + "/v1/qr-code";
        const QString body = QStringLiteral(R"({"order_id":15,"role":5})");

        const auto done = settle(RepositoryFrame::postRecord<CheckCodeResponse>(
            client, record,
            urlWithQuery(backend->baseUrl() + "/v1/qr-code", {{QStringLiteral("order_id"), QStringLiteral("15")}}),
            body, JsonValue(body.toStdString())));

        QCOMPARE(RepositoryFrame::toAppException(done.failure).messageError, QStringLiteral("Sai"));
        const QString report = onlyReport();
        QCOMPARE(lineStartingWith(report, QStringLiteral("*- API: * ")), backend->baseUrl() + "/v1/qr-code");
        QCOMPARE(zanthor::test::RepositoryFixture::codeBlocks(report),
                 (QStringList{body, QStringLiteral(R"([400, {"message":"Sai"}])")}));
        // The back end must receive the very text that was passed in, encoded as UTF-8, with no
        // change to spacing or key order.
        QCOMPARE(backend->lastRequest("/v1/qr-code")->body, body.toUtf8());
    }

    void longReplyIsCutInTheReport() {
        const QByteArray body(5000, 'x');
        backend->route("GET", "/v1/qr-code", FakeReply{.status = 500, .body = body, .contentType = "text/plain"});

        settle(RepositoryFrame::getRecord<CheckCodeResponse>(client, checkCodeRecord(),
                                                             QUrl(backend->baseUrl() + "/v1/qr-code")));

        // The limit of 1200 characters covers the prefix too: "[500, " takes 6, which leaves 1194
        // of the 5000 x's. The dots come after the cut, and the closing bracket is lost with the
        // rest.
        const QString expected = (QStringLiteral("[500, ") + QString::fromLatin1(body)).left(1200) + "...";
        // value(1) gives an empty string if the second block is missing, so the comparison fails
        // instead of reading past the end of the list.
        QCOMPARE(zanthor::test::RepositoryFixture::codeBlocks(onlyReport()).value(1), expected);
    }

    // An AppException keeps its own text for both user and report. Any other failure gets a
    // general heading for the user with its own text on the next line, while the report carries
    // only that text.
    void runRethrowsAppExceptionAndWrapsOthers_data() {
        QTest::addColumn<bool>("appException");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorLine");
        QTest::newRow("AppException unchanged")
            << true << QStringLiteral("Đơn bàn đã bị khoá") << QStringLiteral("Đơn bàn đã bị khoá");
        QTest::newRow("other failure by its text")
            << false
            << QStringLiteral("⚠️ Kết nối bị gián đoạn. Vui lòng thử lại!\nConnection reset by peer")
            << QStringLiteral("Connection reset by peer");
    }

    void runRethrowsAppExceptionAndWrapsOthers() {
        QFETCH(bool, appException);
        QFETCH(QString, text);
        QFETCH(QString, errorLine);

        // The work sends no request, so the failure comes from the lambda alone and the test
        // covers just how run() treats what is thrown.
        const auto done = settle(
            RepositoryFrame::run(client, checkCodeRecord(), [appException](RepositoryFrame&) -> QCoro::Task<void> {
                if (appException) {
                    AppException locked;
                    locked.messageError = QStringLiteral("Đơn bàn đã bị khoá");
                    throw locked;
                }
                throw std::runtime_error("Connection reset by peer");
                // Never reached, but it makes the lambda a coroutine. Without it the exception
                // would be thrown by the call itself instead of being carried by the returned
                // task.
                co_return;
            }));

        QCOMPARE(RepositoryFrame::toAppException(done.failure).messageError, text);
        QCOMPARE(lineStartingWith(onlyReport(), QStringLiteral("*- Error: * ")), errorLine);
    }

    // Whether the back end may have carried a failed call out decides what may follow it.
    void outcomeTellsWhatTheBackEndMayHaveDone_data() {
        // For a POST or PUT, notSent means the ping failed and refused means the back end answered
        // with a 4xx such as 400 or 423. Once the request may have been carried out, the outcome
        // is unknown.
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("pingAnswers");
        QTest::addColumn<CallOutcome>("outcome");
        // This reply would make the call succeed, so in the rows with a fault the failure comes
        // from the proxy, and in the first row from the ping.
        const FakeReply ok{.body = R"({"data":{"checkCode":true,"appCheck":"ok"}})"};
        QTest::newRow("POST, no ping") << QByteArray("POST") << Fault::none << ok << false << CallOutcome::notSent;
        QTest::newRow("POST, refused by the back end")
            << QByteArray("POST") << Fault::none << FakeReply{.status = 400, .body = R"({"message":"Sai"})"} << true
            << CallOutcome::refused;
        QTest::newRow("POST, locked") << QByteArray("POST") << Fault::none << FakeReply{.status = 423, .body = "{}"}
                                      << true << CallOutcome::refused;
        QTest::newRow("POST, reply lost")
            << QByteArray("POST") << Fault::lostReply << ok << true << CallOutcome::unknown;
        QTest::newRow("POST, 500") << QByteArray("POST") << Fault::serverError << ok << true << CallOutcome::unknown;
        // A message in a 500 does not show that the change was undone, so the outcome stays
        // unknown as in the row above.
        QTest::newRow("POST, 500 with the back end's message")
            << QByteArray("POST") << Fault::serverErrorWithMessage << ok << true << CallOutcome::unknown;
        QTest::newRow("POST, read whole and dropped")
            << QByteArray("POST") << Fault::drop << ok << true << CallOutcome::unknown;
        QTest::newRow("POST, taken after the limit")
            << QByteArray("POST") << Fault::lateDelivery << ok << true << CallOutcome::unknown;
        QTest::newRow("POST, 503 of the back end")
            << QByteArray("POST") << Fault::none << FakeReply{.status = 503, .body = "{}"} << true
            << CallOutcome::unknown;
        QTest::newRow("POST, slower than the limit")
            << QByteArray("POST") << Fault::slowReply << ok << true << CallOutcome::unknown;
        QTest::newRow("POST, reset after writing")
            << QByteArray("POST") << Fault::reset << ok << true << CallOutcome::unknown;
        // The status says success but the body cannot be read, so the change may well have been
        // made and must not count as refused.
        QTest::newRow("POST, 200 that cannot be read")
            << QByteArray("POST") << Fault::none << FakeReply{.body = "<html>ok</html>", .contentType = "text/html"}
            << true << CallOutcome::unknown;
        QTest::newRow("PUT, 500") << QByteArray("PUT") << Fault::serverError << ok << true << CallOutcome::unknown;
        // A read changes nothing, so the 500 that makes a POST or PUT unknown counts as refused
        // here.
        QTest::newRow("GET, 500 of the back end")
            << QByteArray("GET") << Fault::none << FakeReply{.status = 500, .body = "{}"} << true
            << CallOutcome::refused;
        // A 401 has an outcome of its own, apart from the other 4xx answers, whether or not it
        // comes with a message.
        QTest::newRow("GET, 401 with the back end's text")
            << QByteArray("GET") << Fault::none << FakeReply{.status = 401, .body = R"({"message":"Hết phiên"})"}
            << true << CallOutcome::loginExpired;
        QTest::newRow("POST, 401 without a text")
            << QByteArray("POST") << Fault::none << FakeReply{.status = 401, .body = "{}"} << true
            << CallOutcome::loginExpired;
    }

    void outcomeTellsWhatTheBackEndMayHaveDone() {
        QFETCH(QByteArray, verb);
        QFETCH(Fault, fault);
        QFETCH(FakeReply, reply);
        QFETCH(bool, pingAnswers);
        QFETCH(CallOutcome, outcome);
        backend->route(verb, "/v1/change", reply);
        // Only the call under test goes through the proxy. Reports still go straight to the back
        // end, so the fault does not touch them.
        FaultProxy proxy(backend->port());
        proxy.inject(fault, FaultScope::everyRequest);
        // QFETCH declared a local variable of the same name; this-> is needed to set the field
        // that answerPing() reads.
        this->pingAnswers = pingAnswers;
        client->setTimeout(std::chrono::milliseconds(1500));
        const QUrl url(proxy.baseUrl() + "/v1/change");

        const auto done = settle(
            RepositoryFrame::run(client, checkCodeRecord(), [verb, url](RepositoryFrame& frame) -> QCoro::Task<void> {
                // Only the chosen branch is evaluated, so a single request is made. The task
                // cannot be copied, hence the std::move when it is awaited.
                auto sending = verb == "GET"   ? frame.get(url)
                               : verb == "PUT" ? frame.put(url, "{}")
                                               : frame.post(url, "{}");
                const RestReply answer = co_await std::move(sending);
                // expectOk() turns a bad status into a failure. readJson() is needed for the row
                // with status 200 and an html body, which would otherwise complete without one.
                RepositoryFrame::expectOk(answer);
                RepositoryFrame::readJson(answer);
            }));

        // std::rethrow_exception must not be given a null pointer, so a call that succeeded has to
        // end the test here.
        QVERIFY(done.failure);
        try {
            std::rethrow_exception(done.failure);
        } catch (const AppException& failure) {
            QCOMPARE(failure.outcome, outcome);
            // The helper works on the stored exception and has to agree with the field for every
            // outcome, not just for unknown.
            QCOMPARE(isUnknownOutcome(done.failure), outcome == CallOutcome::unknown);
        }
    }

    // A change past the time limit fails as unknown with its late reply, which the back end's answer fills when
    // it comes; a read past the limit carries none.
    void aTimedOutChangeCarriesItsLateReply_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("GET") << QByteArray("GET");
    }
    void aTimedOutChangeCarriesItsLateReply() {
        QFETCH(QByteArray, verb);
        backend->route(verb, "/v1/change", FakeReply{.body = R"({"data":{"checkCode":true,"appCheck":"ok"}})"});
        FaultProxy proxy(backend->port());
        // The script covers all methods so that the GET row is held back by the proxy as well.
        proxy.addScript({.fault = Fault::lateDelivery, .methods = FaultMethods::all});
        client->setTimeout(300ms);
        const QUrl url(proxy.baseUrl() + "/v1/change");

        const auto done = settle(
            RepositoryFrame::run(client, checkCodeRecord(), [verb, url](RepositoryFrame& frame) -> QCoro::Task<void> {
                auto sending = verb == "GET" ? frame.get(url) : frame.post(url, "{}");
                const RestReply answer = co_await std::move(sending);
                RepositoryFrame::expectOk(answer);
            }));

        const bool change = verb == "POST";
        QCOMPARE(isUnknownOutcome(done.failure), change);
        const std::shared_ptr<LateReply> late = lateReplyOf(done.failure);
        QCOMPARE(bool(late), change);
        // Exactly one request is held at this point, so the timeout did not lead to a second
        // attempt.
        QCOMPARE(proxy.lateRequests(), 1);
        if (change)
            QCOMPARE(late->state(), LateReply::State::pending);
        // Until now the back end has seen nothing; this passes the held request on, well after the
        // caller was told of the failure.
        proxy.deliverLate();
        // Delivery needs the event loop, which QTRY_COMPARE keeps running while it retries. The
        // GET reaches the back end too, although its failure carries no late reply.
        QTRY_COMPARE(backend->requestsTo(QStringLiteral("/v1/change")).size(), 1);
        if (change) {
            // The back end sees the request before its answer has travelled back, so the change of
            // state needs a wait of its own, and the reply is read only after it.
            QTRY_COMPARE(late->state(), LateReply::State::arrived);
            QCOMPARE(late->reply().statusCode, 200);
        }
    }
};

ZANTHOR_TEST(TestRepositoryFrame)
#include "tst_repository_frame.moc"
