/*
 * Checks how failures become the text a user reads. AppException gets its text from a raw message
 * matched against known phrases, from a status code, or from an HTTP reply whose message is
 * preferred to its status. Raw messages are cleaned by sanitize before they are shown under most
 * headings. ClientException::fromReply words Qt's network errors so that the same phrases match,
 * and the last test follows that way from error code to final text.
 */
#include "support/record_test_helpers.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/network/network_exception.h"

#include <optional>

using zanthor::test::kUnexpected;

namespace {

// Follows the ping failure's text. It begins with a line break and that text ends with one, so a
// blank line stands between them.
const QString kPingAdvice = QStringLiteral("\n⚠️ VUI LÒNG KIỂM TRA RỒI THỬ LẠI:\n") +
                            QStringLiteral("1. MÁY TÍNH BẢNG, kiểm tra đã bắt Wifi Order hay chưa?\n") +
                            QStringLiteral("2. Máy tính thu ngân đã bật, có mạng & hoạt động bình thường\n") +
                            QStringLiteral("👉 Thử rút ra cắm lại dây mạng của máy thu ngân");

RestReply reply(int status, const QByteArray& body, const QByteArray& contentType = "application/json") {
    return RestReply{status, {{"Content-Type", contentType}}, body};
}

} // namespace

// The macro has to stand at global scope and before the first use of the type as a test column,
// hence its place between the unnamed namespace and the class.
Q_DECLARE_METATYPE(std::optional<int>)

class TestAppException : public QObject {
    Q_OBJECT

private slots:
    // The rows follow the order of precedence: a given message decides, the status counts when
    // there is no message, and without either a general text is used.
    void constructor_data() {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QString>("text");

        // Named values give the columns their exact type. A bare std::nullopt has a type of its
        // own, which QTest would reject for these columns.
        const std::optional<int> noStatus;
        const std::optional<QString> noMessage;
        QTest::newRow("nothing") << noMessage << noStatus
                                 << QStringLiteral("Có lỗi không mong muốn xảy ra\nVui lòng thử lại!");
        QTest::newRow("status 401") << noMessage << std::optional<int>(401)
                                    << QStringLiteral(
                                           "Thời gian đăng nhập đã hết, vui lòng đăng xuất và đăng nhập lại.");
        QTest::newRow("status 502") << noMessage << std::optional<int>(502) << QStringLiteral("Sự cố phía máy chủ");
        // A status without an entry gets a general text of its own, different from the one for no
        // status at all.
        QTest::newRow("status outside the table")
            << noMessage << std::optional<int>(418) << QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!");
        // The 404 has no effect here: the phrase in the message picks the heading, and the message
        // follows on the next line.
        QTest::newRow("message wins over status")
            << std::optional<QString>(QStringLiteral("Connection refused")) << std::optional<int>(404)
            << QStringLiteral("❌ Kết nối bị từ chối \nConnection refused");
        // The SocketException prefix is removed from the shown line, while the upper-case phrase
        // stays.
        QTest::newRow("ping failure")
            << std::optional<QString>(QStringLiteral("SocketException: UNABLE_TO_PING_THE_SERVER")) << noStatus
            << QStringLiteral("❌ Không thể ping tới máy chủ\nUNABLE_TO_PING_THE_SERVER\n") + kPingAdvice;
        // Unlike the other matched messages, this one is shown unchanged, with its SocketException
        // prefix still in front.
        QTest::newRow("data format keeps the raw message")
            << std::optional<QString>(QStringLiteral("SocketException: type 'String' is not a subtype of type 'int'"))
            << noStatus
            << QStringLiteral("😭 Lỗi định dạng dữ liệu\nSocketException: type 'String' is not a subtype of type 'int'");
        // Both prefixes go, and so do the address, port and uri parts with the commas before them.
        // The bracket with errno = 111 stays, because it is not one of the removed parts.
        QTest::newRow("refused, prefixes, address and request address")
            << std::optional<QString>(QStringLiteral(
                   "ClientException with SocketException: Connection refused (OS Error: Connection refused, errno = "
                   "111), address = 192.168.1.20, port = 53422, uri=http://192.168.1.20:8000/v1/login"))
            << noStatus
            << QStringLiteral("❌ Kết nối bị từ chối \nConnection refused (OS Error: Connection refused, errno = 111)");
        // Phrases match whatever their case, but the message is shown in the case it came in.
        QTest::newRow("network unreachable, any case")
            << std::optional<QString>(QStringLiteral("Network Is Unreachable")) << noStatus
            << QStringLiteral("🌐 Máy tính bảng không có mạng, vui lòng kết nối lại WIFI Order\nNetwork Is Unreachable");
        QTest::newRow("connection failed") << std::optional<QString>(QStringLiteral("Connection failed")) << noStatus
                                           << QStringLiteral("❌ Kết nối  thất bại \nConnection failed");
        QTest::newRow("timed out")
            << std::optional<QString>(QStringLiteral("Connection timed out")) << noStatus
            << QStringLiteral("⌛️ Hết thời gian kết nối. Vui lòng thử lại!\nConnection timed out");
        // The wordings "timed out" and "time out" both have to lead to the same heading.
        QTest::newRow("time out")
            << std::optional<QString>(QStringLiteral("Future time out")) << noStatus
            << QStringLiteral("⌛️ Hết thời gian kết nối. Vui lòng thử lại!\nFuture time out");
        QTest::newRow("aborted") << std::optional<QString>(QStringLiteral("Software caused connection abort"))
                                 << noStatus
                                 << QStringLiteral(
                                        "❌ Kết nối bị huỷ. Vui lòng thử lại!\nSoftware caused connection abort");
        QTest::newRow("reset")
            << std::optional<QString>(QStringLiteral("Connection reset by peer")) << noStatus
            << QStringLiteral(
                   "⚠️ Kết nối bị gián đoạn. Vui lòng thử lại!\nConnection reset by peer");
        QTest::newRow("no route") << std::optional<QString>(QStringLiteral("No route to host")) << noStatus
                                  << QStringLiteral("❌ Kết nối máy chủ thất bại.\nNo route to host");
        QTest::newRow("closed before the header")
            << std::optional<QString>(QStringLiteral("Connection closed before full header was received")) << noStatus
            << QStringLiteral(
                   "❗️ Kết nối bị đóng bất ngờ. Vui lòng thao tác lại.\nConnection closed before "
                   "full "
                   "header was received");
        // The message contains two known phrases, refused and timed out, and gets the heading for
        // refused. Changing the order of the patterns could change which heading such a message
        // receives.
        QTest::newRow("first pattern in table order wins")
            << std::optional<QString>(QStringLiteral("Connection refused after connection timed out")) << noStatus
            << QStringLiteral("❌ Kết nối bị từ chối \nConnection refused after connection timed out");
        // A message that is present but empty still counts as given, so it leads to the general
        // text; white space alone is treated the same way.
        QTest::newRow("empty message") << std::optional<QString>(QString()) << noStatus << kUnexpected;
        QTest::newRow("white space only")
            << std::optional<QString>(QStringLiteral(" \n\t ")) << noStatus << kUnexpected;
        // An unrecognised message is left out of the text altogether, so technical wording does
        // not reach the user.
        QTest::newRow("no pattern") << std::optional<QString>(QStringLiteral("FormatException: Unexpected character"))
                                    << noStatus << kUnexpected;
    }

    // The text can be read in three ways, and all have to agree. what() returns bytes, which are
    // decoded as UTF-8 because the texts are Vietnamese.
    void constructor() {
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<int>, status);
        QFETCH(QString, text);
        const AppException exception(message, status);
        QCOMPARE(exception.messageError, text);
        QCOMPARE(exception.toString(), text);
        QCOMPARE(QString::fromUtf8(exception.what()), text);
    }

    // The expected texts for 404 and 408 come from S::current() and so follow the language in use;
    // the others are fixed. The 200 row shows that a status which is no error falls back to the
    // general text.
    void statusTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("400") << 400 << QStringLiteral("Yêu cầu xấu.");
        QTest::newRow("403") << 403 << QStringLiteral("Người dùng không được phép truy cập.");
        QTest::newRow("404") << 404 << S::current().no_data();
        QTest::newRow("408") << 408 << S::current().request_timed_out();
        QTest::newRow("423") << 423 << QStringLiteral("Tài nguyên đang được truy cập bị khóa.");
        QTest::newRow("429") << 429 << QStringLiteral("Quá nhiều yêu cầu.");
        QTest::newRow("500") << 500 << QStringLiteral("Lỗi 500");
        QTest::newRow("503") << 503 << QStringLiteral("Yêu cầu không có sẵn");
        QTest::newRow("200") << 200 << QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!");
    }

    void statusTexts() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(AppException::fromStatusCode(status).messageError, text);
    }

    // A timed-out request is told in the interface's language; staff who read Vietnamese read it as before.
    void aTimedOutRequestFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("vi") << QStringLiteral("vi") << QStringLiteral("Thời gian yêu cầu quá hạn");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("The request timed out");
    }
    void aTimedOutRequestFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        // Has to be created before fromStatusCode, which words its text in the language in force
        // at that moment. As a named local it stays in place until the comparison is done.
        const zanthor::test::LanguageScope scope(language);
        QCOMPARE(AppException::fromStatusCode(408).messageError, text);
    }

    // The body's message is used when the body is a JSON object and the message is a text that is
    // not empty. In every other row the status decides, which is why the fallback for 423 appears
    // so often.
    void fromHttpResponse_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");

        const QByteArray json = "application/json; charset=utf-8";
        const QString locked = QStringLiteral("Tài nguyên đang được truy cập bị khóa.");
        // The message contains "connection refused" but gets no heading. Text sent by the server
        // is meant for the user already, unlike a raw message given to the constructor.
        QTest::newRow("message as sent, no pattern applied")
            << 423 << json << QByteArray(R"({"message":"Đơn đang khoá, connection refused"})")
            << QStringLiteral("Đơn đang khoá, connection refused");
        QTest::newRow("empty message") << 423 << json << QByteArray(R"({"message":""})") << locked;
        QTest::newRow("null message") << 423 << json << QByteArray(R"({"message":null})") << locked;
        // A number is not turned into text: 42 is ignored and the status text is used.
        QTest::newRow("message not a text") << 423 << json << QByteArray(R"({"message":42})") << locked;
        QTest::newRow("no message") << 418 << json << QByteArray(R"({"error":"x"})")
                                    << QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!");
        // The message sits in an object inside a list, and the list is not searched for it.
        QTest::newRow("list body") << 423 << json << QByteArray(R"([{"message":"x"}])") << locked;
        QTest::newRow("html body") << 423 << QByteArray("text/html") << QByteArray("<html><body>Locked</body></html>")
                                   << locked;
        // Neither the missing content type nor the plain body may cause another error; the reply
        // falls back to the text for 408.
        QTest::newRow("timeout reply") << 408 << QByteArray() << QByteArray("Request Timeout")
                                       << S::current().request_timed_out();
        // The body has to be read as UTF-8 although the header names no charset, or the Vietnamese
        // letters would come out garbled. The row also shows the message winning over the status
        // text for 500.
        QTest::newRow("json message without charset is UTF-8")
            << 500 << QByteArray("application/json") << QByteArray(R"({"message":"Lỗi máy chủ"})")
            << QStringLiteral("Lỗi máy chủ");
    }

    void fromHttpResponse() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(AppException::fromHttpResponse(reply(status, body, contentType)).messageError, text);
    }

    // These rows call the cleaning step directly, without the phrase matching, so that its own
    // rules can be seen.
    void sanitize_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("clean");
        // Exactly as long as the limit, to test both sides of it.
        const QString hundred = QString(100, QLatin1Char('a'));
        QTest::newRow("prefixes") << QStringLiteral("ClientException with SocketException: Broken pipe")
                                  << QStringLiteral("Broken pipe");
        // The comma in front of each part goes with it, so "Refused" and "later" end up one space
        // apart.
        QTest::newRow("address and port")
            << QStringLiteral("Refused, address = 10.0.0.5, port = 8000 later") << QStringLiteral("Refused later");
        // The address is removed up to the next white space, its query included, and the words
        // after it are kept.
        QTest::newRow("request address") << QStringLiteral("Refused, uri=http://10.0.0.5:8000/v1/x?a=1 more")
                                         << QStringLiteral("Refused more");
        // A run of spaces, tabs and line breaks becomes one space, and white space at the ends is
        // dropped.
        QTest::newRow("white space runs") << QStringLiteral("  a \n\t b  ") << QStringLiteral("a b");
        // Prefixes are removed only in their exact case, whereas the phrases for the headings
        // match in any case.
        QTest::newRow("prefix matching is case-sensitive")
            << QStringLiteral("socketexception: x") << QStringLiteral("socketexception: x");
        QTest::newRow("100 characters stay whole") << hundred << hundred;
        // The first 100 characters are kept and three dots added, so the 101 characters given come
        // out as 103.
        QTest::newRow("101 characters are cut") << hundred + QLatin1Char('b') << hundred + QStringLiteral("...");
    }

    void sanitize() {
        QFETCH(QString, message);
        QFETCH(QString, clean);
        QCOMPARE(AppException::sanitize(message), clean);
    }

    // Qt's connection failures are worded so that users see the same lines as for the patterns.
    void connectionFailures_data() {
        // The error code is stored as an int and converted back to QNetworkReply::NetworkError in
        // the test.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("errorString");
        QTest::addColumn<bool>("headerReceived");
        QTest::addColumn<QString>("text");

        // Qt's own text already equals the wanted phrase, so it is not repeated in brackets as in
        // most of the rows below.
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << QStringLiteral("Connection refused")
                                 << false << QStringLiteral("❌ Kết nối bị từ chối \nConnection refused");
        // One error code covers two cases, told apart by headerReceived. Without a header the
        // connection was closed too early; with one, as in the next row, it counts as reset by the
        // peer.
        QTest::newRow("closed before the header")
            << int(QNetworkReply::RemoteHostClosedError) << QStringLiteral("Connection closed") << false
            << QStringLiteral(
                   "❗️ Kết nối bị đóng bất ngờ. Vui lòng thao tác lại.\nConnection closed before "
                   "full "
                   "header was received (Connection closed)");
        QTest::newRow("closed after the header")
            << int(QNetworkReply::RemoteHostClosedError) << QStringLiteral("Connection closed") << true
            << QStringLiteral("⚠️ Kết nối bị gián đoạn. Vui lòng thử lại!\nConnection reset by peer "
                              "(Connection "
                              "closed)");
        QTest::newRow("timed out")
            << int(QNetworkReply::TimeoutError) << QStringLiteral("Socket operation timed out") << false
            << QStringLiteral("⌛️ Hết thời gian kết nối. Vui lòng thử lại!\nConnection timed "
                              "out (Socket operation timed out)");
        // "Host pos not found" has no heading of its own, so the added words "Connection failed"
        // supply the phrase, and Qt's text is kept in brackets for the detail.
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << QStringLiteral("Host pos not found")
                                        << false
                                        << QStringLiteral(
                                               "❌ Kết nối  thất bại \nConnection failed (Host pos not found)");
        // This row and the next have the same error code, so the choice between them has to come
        // from Qt's error text.
        QTest::newRow("no route") << int(QNetworkReply::UnknownNetworkError) << QStringLiteral("No route to host")
                                  << false << QStringLiteral("❌ Kết nối máy chủ thất bại.\nNo route to host");
        // Qt writes "Network unreachable" while the known phrase has "is" in it, so the wording is
        // supplied and the original put in brackets.
        QTest::newRow("unreachable") << int(QNetworkReply::UnknownNetworkError) << QStringLiteral("Network unreachable")
                                     << false
                                     << QStringLiteral("🌐 Máy tính bảng không có mạng, vui lòng kết nối lại WIFI "
                                                       "Order\nNetwork is unreachable (Network unreachable)");
        // A cancelled request is worded as "Connection aborted", which contains the phrase
        // "connection abort" and so shares the heading of the aborted row in the constructor's
        // table.
        QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << QStringLiteral("Operation canceled")
                                   << false
                                   << QStringLiteral("❌ Kết nối bị huỷ. Vui lòng thử lại!\nConnection aborted "
                                                     "(Operation canceled)");
    }

    void connectionFailures() {
        QFETCH(int, error);
        QFETCH(QString, errorString);
        QFETCH(bool, headerReceived);
        QFETCH(QString, text);
        const ClientException failure =
            ClientException::fromReply(QNetworkReply::NetworkError(error), errorString, headerReceived,
                                       QUrl(QStringLiteral("http://pos:8000/v1/x")));
        // The full text carries a prefix and the request address, which remain available in the
        // exception itself.
        QVERIFY(failure.text().startsWith(QStringLiteral("ClientException with ")));
        QVERIFY(failure.text().endsWith(QStringLiteral(", uri=http://pos:8000/v1/x")));
        // Goes through the constructor like any other message: the prefix and the uri are cleaned
        // away, and the remaining phrase picks the heading. A change to the wording in fromReply
        // therefore has to keep matching the phrases there.
        QCOMPARE(AppException(failure.text()).messageError, text);
    }
};

ZANTHOR_TEST(TestAppException)
#include "tst_app_exception.moc"
