/*
 * Checks the support ticket call, which sends four text fields and any number of attachments as
 * one multipart request. Most tests settle createTicket against the fixture's backend and then
 * split the recorded body into parts; the network tests point the client at a local server that is
 * silent or closed. The token has to be stored before each call because the upload carries it as a
 * bearer header. Attachments are real files in a temporary folder shared by the tests.
 */
#include "base/l10n/l10n.h"
#include "support/multipart_form.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "base/config/app_config.h"
#include "base/config/enums.h"
#include "core/network/repositories/restaurant_repository_impl.h"
#include "core/network/repositories/ticket_repository_impl.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using zanthor::test::appExceptionText;
using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;
using zanthor::test::FormPart;
using zanthor::test::formParts;
using zanthor::test::partNames;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

// The support ticket: one multipart upload outside the repository frame.
class TestTicket : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    TicketRepositoryImpl tickets{fx.client(), fx.storedData()};
    // Lives as long as the test object and removes its files when destroyed. A later file with the
    // same name overwrites the earlier one.
    QTemporaryDir folder;

    // Returns the full path, or an empty string if the file cannot be opened or not all bytes are
    // written. The file is closed on return, so its content is on disk before the upload opens it.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    // Kept apart from init because upload has to store the token again after it clears the login.
    void storeToken() { fx.storeToken(QStringLiteral("token-ha-noi-12")); }

private slots:
    void init() {
        fx.init();
        storeToken();
    }
    void cleanup() { fx.cleanup(); }

    void upload_data() {
        // The rows vary login, date and number of files together; restaurantId is the text
        // expected in the form field, which is the word null without login data.
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<QString>("restaurantId");
        QTest::newRow("date and two files") << true << true << 2 << QStringLiteral("12");
        QTest::newRow("no date, no files") << true << false << 0 << QStringLiteral("12");
        QTest::newRow("no login data") << false << false << 1 << QStringLiteral("null");
    }

    void upload() {
        QFETCH(bool, loggedIn);
        QFETCH(bool, withDate);
        QFETCH(int, fileCount);
        QFETCH(QString, restaurantId);
        // The order matters: the token is stored after the login is cleared, since the bearer
        // header is expected in this row too.
        if (!loggedIn) {
            fx.storeLogin(std::nullopt);
            storeToken();
        }
        // The upload neither pings nor reports: a dead ping would stop a framed call.
        fx.serverAnswers = false;
        // Binary bytes, a line break and a delimiter-like text must all arrive unchanged.
        static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR--boundary\r\n";
        // The length is given explicitly because the data contains zero bytes, at which a plain
        // string conversion would stop. The -1 leaves out the terminator the compiler adds.
        const QByteArray screenshot(kPng, sizeof(kPng) - 1);
        // The second file covers two other cases: a space in the name and a body of 70000 bytes,
        // more than fits in 64 KiB.
        const QList<QPair<QString, QByteArray>> files{{QStringLiteral("man_hinh_loi.png"), screenshot},
                                                      {QStringLiteral("hoa don.jpg"), QByteArray(70000, 'x')}};
        QStringList paths;
        for (int i = 0; i < fileCount; ++i)
            paths << writeFile(files[i].first, files[i].second);
        const std::optional<DateTime> date =
            withDate ? std::optional<DateTime>(DateTime::local(2026, 3, 20, 16, 45)) : std::nullopt;

        const auto done =
            settle(tickets.createTicket(QStringLiteral("Máy in bếp không in được phiếu.\nĐã thử tắt bật."), date, paths,
                                        QStringLiteral("Lỗi máy in bếp")));

        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        const auto request = fx.backend().lastRequest("/v2/create-ticket");
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->header("Accept"), QByteArray("application/json"));
        QCOMPARE(request->header("Authorization"), QByteArray("Bearer token-ha-noi-12"));
        // The header name doubles as the failure message, so a failing run tells which of the
        // three was sent.
        for (const char* absent : {"x-status-order", "x-location", "x-device-id"})
            QVERIFY2(!request->hasHeader(absent), absent);

        const QList<FormPart> parts = formParts(*request);
        // The text fields come first and in this order, then one attachments[] part per file.
        // Comparing the whole list of names also proves the number of parts before they are
        // indexed below.
        QStringList names{"name", "description", "dateofwish", "restaurant_id"};
        for (int i = 0; i < fileCount; ++i)
            names << QStringLiteral("attachments[]");
        QCOMPARE(partNames(parts), names);
        QCOMPARE(QString::fromUtf8(parts[0].body), QStringLiteral("Lỗi máy in bếp"));
        QCOMPARE(QString::fromUtf8(parts[1].body), QStringLiteral("Máy in bếp không in được phiếu.\nĐã thử tắt bật."));
        // Without a date the field is still sent, with no content, so the later parts keep their
        // positions. With one, 20 March 16:45 is reduced to 2026-03-20.
        QCOMPARE(parts[2].body, withDate ? QByteArray("2026-03-20") : QByteArray());
        QCOMPARE(QString::fromUtf8(parts[3].body), restaurantId);
        // A file name is what marks a part as a file, so the four text fields must not have one.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!parts[i].fileName);
        // Files start at index 4, after the text fields: two files are parts 4 and 5. Only the
        // bare name is sent, not the local path, and the content type is the same for .png and
        // .jpg.
        for (int i = 0; i < fileCount; ++i) {
            QCOMPARE(parts[4 + i].fileName, std::optional<QString>(files[i].first));
            QCOMPARE(parts[4 + i].contentType, QByteArray("application/octet-stream"));
            QCOMPARE(parts[4 + i].body, files[i].second);
        }
    }

    // A picked file's name cannot end the part's header early or add a header of its own.
    void fileNameCannotBreakTheHeader() {
        const QString path = writeFile(QStringLiteral("a\"b\r\nX-Extra: 1.png"), "png");
        const auto done =
            settle(tickets.createTicket(QStringLiteral("Mô tả"), std::nullopt, {path}, QStringLiteral("Tên")));
        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        const QList<FormPart> parts = formParts(*fx.backend().lastRequest("/v2/create-ticket"));
        // Four text fields and one file. More parts would mean that the name had broken out of its
        // header.
        QCOMPARE(parts.size(), 5);
        // The quote, the carriage return and the line feed each become one underscore, which gives
        // a_b__X. The colon and the space stay, as they do no harm inside the quoted name.
        QCOMPARE(parts[4].fileName, std::optional<QString>(QStringLiteral("a_b__X-Extra: 1.png")));
        QCOMPARE(parts[4].body, QByteArray("png"));
    }

    // Failures carry their own texts and are neither recorded nor reported.
    void failures_data() {
        // Each row pairs a reply with the text it must give. The server's message is used where
        // the body offers one; a plain-text body falls back to the text for the HTTP status.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused with a message") << FakeReply::json(R"({"message":"Phiên đăng nhập đã hết hạn"})", 401)
                                                << QStringLiteral("Phiên đăng nhập đã hết hạn");
        QTest::newRow("refused without json")
            << FakeReply{.status = 401, .body = "Unauthorized", .contentType = "text/plain"}
            << AppException::statusText(401);
        QTest::newRow("empty message") << FakeReply::json(R"({"message":""})", 500) << AppException::statusText(500);
    }

    void failures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        fx.backend().route("POST", "/v2/create-ticket", reply);

        const auto done =
            settle(tickets.createTicket(QStringLiteral("Nội dung"), std::nullopt, {}, QStringLiteral("Tiêu đề")));

        QCOMPARE(appExceptionText(done.failure), text);
        // A framed failure that follows is the only one reported.
        fx.backend().routeJson("GET", "/v1/get-payment-method", "{}", 500);
        // The absence of a report cannot be waited for, so a framed call that does report is made
        // afterwards. Waiting for its report gives one from the ticket time to show up, where it
        // would raise the count or take the first place.
        RestaurantRepositoryImpl restaurant{fx.client(), fx.storedData()};
        settle(restaurant.getPaymentMethod(17));
        const QStringList reports = fx.waitForReports(1);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(AppLogAction::getPaymentMethod)));
    }

    // A redirect would carry the token to whatever host it names.
    void redirectIsNotFollowed() {
        // A second backend with an address of its own. It answers GET as well as POST, because
        // clients commonly turn a POST into a GET when they follow a 302.
        FakeBackend elsewhere;
        elsewhere.routeJson("GET", "/v2/create-ticket", "{}");
        elsewhere.routeJson("POST", "/v2/create-ticket", "{}");
        const QByteArray target = (elsewhere.baseUrl() + QStringLiteral("/v2/create-ticket")).toUtf8();
        fx.backend().route("POST", "/v2/create-ticket",
                           FakeReply{.status = 302, .body = {}, .contentType = {}, .headers = {{"Location", target}}});

        const auto done =
            settle(tickets.createTicket(QStringLiteral("Nội dung"), std::nullopt, {}, QStringLiteral("Tiêu đề")));

        // The redirect is treated as any other unsuccessful status and gets that status's text;
        // the count below proves that the target was not contacted.
        QCOMPARE(appExceptionText(done.failure), AppException::statusText(302));
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void missingFile() {
        // Only the path is made; no file is written there.
        const QString gone = folder.filePath(QStringLiteral("da_xoa.png"));

        // The first file exists and the second does not. The whole ticket must fail before
        // anything is sent, and not go out with one attachment fewer.
        const auto done = settle(tickets.createTicket(QStringLiteral("Nội dung"), std::nullopt,
                                                      {writeFile(QStringLiteral("con.png"), "png"), gone},
                                                      QStringLiteral("Tiêu đề")));

        QCOMPARE(appExceptionText(done.failure), QStringLiteral("Có lỗi không mong muốn xảy ra. Vui lòng thử lại!"));
        QVERIFY(fx.backend().requestsTo(QStringLiteral("/v2/create-ticket")).isEmpty());
    }

    // A server that takes the upload and never answers ends the wait after the stall limit, with a text of its own.
    void aSilentServerEndsAtTheStallLimit() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Keeps the accepted sockets open: closing one would end the upload with a connection
        // error and not by the stall limit. It must be declared after the server, because the
        // sockets are also the server's children and have to be deleted before it.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                held.emplace_back(socket);
        });
        // The address is read from the login context, so changing it here redirects the calls that
        // follow.
        fx.loginContext.serverAddress = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        // A separate repository with a 300 ms limit, so the test does not have to sit through the
        // default wait.
        TicketRepositoryImpl stalling{fx.client(), fx.storedData(), std::chrono::milliseconds(300)};

        const auto done =
            settle(stalling.createTicket(QStringLiteral("Nội dung"), std::nullopt,
                                         {writeFile(QStringLiteral("anh.png"), "png")}, QStringLiteral("Tiêu đề")));

        QVERIFY(done.done);
        QCOMPARE(appExceptionText(done.failure), S::current().ticket_send_stalled());
        // One connection shows that the upload did reach the server and was not tried again on a
        // new one.
        QCOMPARE(held.size(), size_t(1));
    }

    void connectionRefused() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Listening for a moment obtains a free port from the system, and closing leaves nobody
        // there to accept. The number has to be read before close, after which serverPort returns
        // 0.
        const quint16 port = closed.serverPort();
        closed.close();
        fx.loginContext.serverAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);

        const auto done =
            settle(tickets.createTicket(QStringLiteral("Nội dung"), std::nullopt, {}, QStringLiteral("Tiêu đề")));

        QVERIFY2(appExceptionText(done.failure).startsWith(QStringLiteral("❌ Kết nối bị từ chối")),
                 qPrintable(appExceptionText(done.failure)));
    }
};

ZANTHOR_TEST(TestTicket)
#include "tst_ticket.moc"
