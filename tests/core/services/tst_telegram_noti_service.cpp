/*
 * Tests the error reports that TelegramNotiService builds from an ErrorLogModel, the stored login
 * and the device data, and posts as a form to a fake chat service. Each case starts with new
 * storage, a new FakeBackend and a new service that has not yet had its own init() called; cases
 * that need the Wi-Fi data or the topic call it themselves. The service asks for the deployment
 * settings through a callback, so a case can change them after the service is built. The checks
 * cover the text line by line, the masking of secrets, the choice of topic and the failures that
 * must not reach the caller.
 */
#include "support/fake_backend.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/config/api_config.h"
#include "base/config/deployment_settings.h"
#include "core/platform/secret_store.h"
#include "core/platform/wifi_info.h"
#include "core/services/local_network_service.h"
#include "core/services/telegram_noti_service.h"
#include "core/storages/local_storage.h"

#include <QTemporaryDir>

#include <memory>

using zanthor::test::FakeBackend;
using zanthor::test::FormFields;
using zanthor::test::formValue;
using zanthor::test::settle;

namespace {

// The user and the waiter id are fixed, so two logins differ only in their restaurant. The user id
// 7 and the waiter id 31 differ on purpose of the checks: the report must show 31. The token is
// one of the secrets searched for in the finished text.
LoginResponse login(qint64 restaurantId, const QString& restaurantName, const QString& address) {
    LoginResponse reply;
    reply.user = UserModel{.id = 7, .name = QStringLiteral("Lan"), .username = QStringLiteral("thu_ngan")};
    reply.token = QStringLiteral("tok-login-999");
    reply.restaurant = RestaurantModel{.id = restaurantId, .name = restaurantName, .address = address};
    reply.waiterId = 31;
    return reply;
}

// With failing set, the fake's Wi-Fi query fails, which stops the service's init() part of the way
// through.
std::shared_ptr<FakeWifiInfo> wifi(bool failing = false) {
    auto info = std::make_shared<FakeWifiInfo>();
    info->ip = QStringLiteral("192.168.1.10");
    info->name = QStringLiteral("Wifi_Order");
    info->failing = failing;
    return info;
}

} // namespace

class TestTelegramNotiService : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FakeBackend> backend;
    // What the service reads at each report.
    DeploymentSettings deployment;
    // Its settings callback reads the deployment member through this, so the service must not be
    // used after the test object is gone.
    std::unique_ptr<TelegramNotiService> service;

    // Needs the backend to exist, as its base URL goes into the settings. Starting from an empty
    // DeploymentSettings drops what an earlier case set, such as staticJsonHost. The default topic
    // 99 differs from the thread values the cases expect, so a report sent there by mistake would
    // show.
    void useSettings(const QString& botToken) {
        deployment = DeploymentSettings{};
        deployment.telegramApiUrl = backend->baseUrl();
        deployment.telegramBotToken = botToken;
        deployment.telegramChatId = QStringLiteral("-100200300");
        deployment.telegramDefaultTopicId = 99;
    }

    // Sends one report and gives the form that reached the chat service.
    FormFields send(const ErrorLogModel& record) {
        // The form is returned only when exactly one message was added. With none, or with two,
        // the caller gets an empty form and its comparisons fail instead of reading an older
        // message.
        const qsizetype before = backend->telegramMessages(kBotToken).size();
        settle(service->sendLogs(record));
        const QList<FormFields> messages = backend->telegramMessages(kBotToken);
        return messages.size() == before + 1 ? messages.constLast() : FormFields{};
    }

private slots:
    void init() {
        // A new folder for each case keeps a stored login or topic from reaching the next one, and
        // the secrets are held in memory.
        folder = std::make_unique<QTemporaryDir>();
        QCoro::waitFor(
            LocalStorage::initialize(folder->filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
        LocalStorage::initializeDeviceConfig();
        backend = std::make_unique<FakeBackend>();
        backend->routeTelegram(kBotToken);
        // Has to follow the creation of the backend, whose URL it reads.
        useSettings(kBotToken);
        ApiConfig::changeApi(QStringLiteral("http://10.0.0.5:8000"));
        service = std::make_unique<TelegramNotiService>([this] { return deployment; },
                                                        [] { return DateTime::local(2026, 3, 5, 14, 7); });
    }

    void cleanup() {
        // The service goes first, while the backend it posts to is still there.
        service.reset();
        backend.reset();
    }

    void safe_data() {
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<QString>("text");
        const std::string limit(1200, 'a');
        QTest::newRow("none") << JsonValue() << QString();
        // A value that is itself a string is given back as it is, even when it looks like JSON;
        // the report puts it in a code block, where Markdown marks need no escaping.
        QTest::newRow("text unchanged, no escaping")
            << JsonValue("{\"a\": \"*_`\"}") << QStringLiteral("{\"a\": \"*_`\"}");
        QTest::newRow("recorded reply") << JsonValue(Json::array({404, "Không có dữ liệu"}))
                                        << QStringLiteral("[404, Không có dữ liệu]");
        // Maps and lists are written without quotes around keys or strings, while null and true
        // inside them are written out; only a value that is null as a whole gives an empty text.
        QTest::newRow("map") << JsonValue(Json::parse(R"({"a":1,"b":[true,null],"c":{"d":"e"}})"))
                             << QStringLiteral("{a: 1, b: [true, null], c: {d: e}}");
        QTest::newRow("1200 characters stay whole") << JsonValue(limit) << QString::fromStdString(limit);
        // The cut keeps the first 1200 characters and adds three dots, so 1201 characters come out
        // as 1203.
        QTest::newRow("1201 characters are cut")
            << JsonValue(limit + "b") << QString::fromStdString(limit) + QStringLiteral("...");
    }

    void safe() {
        QFETCH(JsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(TelegramNotiService::safe(value), text);
    }

    void reportOfAFailingCall() {
        // The login and the topic of restaurant 57 are stored before init(), so the topic found
        // there matches the restaurant logged in and its thread 1234 is used.
        QCoro::waitFor(
            LocalStorage::setDataLogin(login(57, QStringLiteral("Nhà hàng *Sen*"), QStringLiteral("12 Lê_Lợi"))));
        LocalStorage::setTelegramTopic(57, 1234);
        QCoro::waitFor(service->init(wifi()));
        // The secrets sit at different depths: under a password key, in a header, inside free text
        // after "Bearer", and in a JSON string nested in the response array. Each needs its own
        // kind of masking.
        const ErrorLogModel record{
            .action = AppLogAction::processOrder,
            .errorMessage = QStringLiteral("Hết hạn"),
            .order = OrderModel{.id = 15, .name = QStringLiteral("Bàn 5"), .misc = R"({"order_code":"HD-01"})"},
            .api = QStringLiteral("http://10.0.0.5:8000/v1/confirm-orders"),
            .request = JsonValue(
                R"({"order_id":15,"password":"pw-123","headers":{"Authorization":"Bearer tok-abc"},"note":"Bearer tok-ghi"})"),
            .response = JsonValue(Json::array({401, R"({"message":"Hết hạn","data":{"access_token":"tok-def"}})"})),
        };
        // Read from the same source as the report, with "null" in place of a missing id, so the
        // check holds on machines with and without one.
        const QString deviceId = QCoro::waitFor(LocalNetworkService::getDevicePayloadId()).value_or("null");

        const FormFields form = send(record);

        QCOMPARE(form.size(), 4);
        QCOMPARE(form[0], (QPair<QString, QString>{"chat_id", "-100200300"}));
        QCOMPARE(form[1], (QPair<QString, QString>{"message_thread_id", "1234"}));
        QCOMPARE(form[2].first, QStringLiteral("text"));
        QCOMPARE(form[3], (QPair<QString, QString>{"parse_mode", "Markdown"}));
        const QString text = form[2].second;
        // Outside the code blocks the Markdown marks in names are escaped, so *Sen* becomes
        // \*Sen\*, while the underscore of the username turns into two dots. The order code HD-01
        // comes out of the order's misc JSON. Inside the blocks the text stays unescaped with the
        // secrets replaced by ***. The empty last entry stands for the line break that ends the
        // text.
        const QStringList expected{
            QStringLiteral("*🐛 Gọi món* - 05-03-2026 14:07"),
            QStringLiteral("*- RES: * Nhà hàng \\*Sen\\* - 12 Lê\\_Lợi"),
            QStringLiteral("*- Order: * HD-01 | Bàn 5"),
            QStringLiteral("*- Error: * Hết hạn"),
            QStringLiteral("*- API: * http://10.0.0.5:8000/v1/confirm-orders"),
            QStringLiteral("*- IP Config: * http://10.0.0.5:8000"),
            QStringLiteral("*- Info Network: * Wifi\\_Order (192.168.1.10)"),
            QStringLiteral("*- Device Id: * ") + deviceId,
            QStringLiteral("*- Make device id: * ") + LocalStorage::getMakeDeviceId(),
            QStringLiteral("*- App Version: * V3.0.2"),
            QStringLiteral("*- Phục vụ: * 31 | thu..ngan | Lan"),
            QStringLiteral("*- Request: *"),
            QStringLiteral("```"),
            QStringLiteral(R"({"order_id":15,"password":"***","headers":{"Authorization":"***"},"note":"Bearer ***"})"),
            QStringLiteral("```"),
            QStringLiteral("*- Response: *"),
            QStringLiteral("```"),
            QStringLiteral(R"([401, {"message":"Hết hạn","data":{"access_token":"***"}}])"),
            QStringLiteral("```"),
            QString(),
        };
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The lines are compared before their number, so a failure shows the first line that
        // differs; qMin keeps the index within the shorter list.
        for (qsizetype i = 0; i < qMin(lines.size(), expected.size()); ++i)
            QCOMPARE(lines[i], expected[i]);
        QCOMPARE(lines.size(), expected.size());
        // The last of these is the token of the stored login, which is not part of the record and
        // must not slip in from there either.
        for (const char* secret : {"pw-123", "tok-abc", "tok-def", "tok-ghi", "tok-login-999"})
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    }

    // Neither a login nor init() comes first here, so the report has just the record to draw on.
    // reportText() is called directly and nothing is sent.
    void missingValuesReadNull() {
        ErrorLogModel record{.action = AppLogAction::getCategory};
        record.waiter = UserModel{.id = 3, .name = QStringLiteral("Mai"), .username = QStringLiteral("a_b_c")};

        const QStringList lines = service->reportText(record).split(QLatin1Char('\n'));

        // This action appears under its own name, unlike processOrder, which is shown as "Gọi
        // món".
        QCOMPARE(lines[0], QStringLiteral("*🐛 getCategory* - 05-03-2026 14:07"));
        QCOMPARE(lines[1], QStringLiteral("*- RES: * null - null"));
        QCOMPARE(lines[2], QStringLiteral("*- Order: * null | null"));
        QCOMPARE(lines[3], QStringLiteral("*- Error: * null"));
        QCOMPARE(lines[4], QStringLiteral("*- API: * null"));
        QCOMPARE(lines[6], QStringLiteral("*- Info Network: * null (null)"));
        QCOMPARE(lines[7], QStringLiteral("*- Device Id: * null"));
        // The waiter named in the record supplies the username and the name, but the first field
        // stays null although that user has the id 3: it is the waiter id of the login, not a user
        // id.
        QCOMPARE(lines[10], QStringLiteral("*- Phục vụ: * null | a..b..c | Mai"));
        // Entries 12 to 14 are the request's code block. A missing request leaves an empty line
        // between the fences, not the word null.
        QCOMPARE(lines.mid(12, 3), (QStringList{"```", QString(), "```"}));
    }

    void reportsFollowTheStoredLogin() {
        QCoro::waitFor(LocalStorage::setDataLogin(login(57, QStringLiteral("Sen"), QStringLiteral("Huế"))));
        QCoro::waitFor(service->init(wifi()));
        const ErrorLogModel record{.action = AppLogAction::general};
        // section() with 1, 1 takes the second line of the text, the one with the restaurant.
        QCOMPARE(formValue(send(record), "text").section('\n', 1, 1), QStringLiteral("*- RES: * Sen - Huế"));

        // init() is not called again, so the new name can only appear if the report reads the
        // login when it is sent.
        QCoro::waitFor(LocalStorage::setDataLogin(login(58, QStringLiteral("Cúc"), QStringLiteral("Hội An"))));

        QCOMPARE(formValue(send(record), "text").section('\n', 1, 1), QStringLiteral("*- RES: * Cúc - Hội An"));
    }

    // A login to another restaurant sends the next reports to that restaurant's topic.
    void topicFollowsALoginToAnotherRestaurant() {
        // The topic file is read from the static host of the service's deployment settings.
        deployment.staticJsonHost = backend->baseUrl();
        // The topic file maps a restaurant id to its thread, and it has an entry for 58 only.
        backend->routeJson("GET", FakeBackend::topicFilePath(), R"({"58":{"thread_id":4321}})");
        QCoro::waitFor(LocalStorage::setDataLogin(login(57, QStringLiteral("Sen"), QStringLiteral("Huế"))));
        LocalStorage::setTelegramTopic(57, 1234);
        QCoro::waitFor(service->init(wifi()));
        const ErrorLogModel record{.action = AppLogAction::general};
        QCOMPARE(formValue(send(record), "message_thread_id"), QStringLiteral("1234"));
        // The stored topic already belongs to restaurant 57, so the file is not asked for.
        QCOMPARE(backend->requestsTo(FakeBackend::topicFilePath()).size(), 0);

        QCoro::waitFor(LocalStorage::setDataLogin(login(58, QStringLiteral("Cúc"), QStringLiteral("Hội An"))));

        // The first report after the new login has to load the topic; the second finds it stored,
        // which is why one request is counted for the two.
        QCOMPARE(formValue(send(record), "message_thread_id"), QStringLiteral("4321"));
        QCOMPARE(formValue(send(record), "message_thread_id"), QStringLiteral("4321"));
        QCOMPARE(backend->requestsTo(FakeBackend::topicFilePath()).size(), 1);
        // The restaurant id is stored together with the thread, so a topic left over from another
        // restaurant can be recognised.
        QCOMPARE(LocalStorage::getTelegramTopic(), QStringLiteral("58,4321"));
    }

    void topicOfTheReport_data() {
        QTest::addColumn<bool>("initialised");
        QTest::addColumn<bool>("wifiFails");
        QTest::addColumn<QString>("thread");
        // Without init() the report is still sent, with the word "null" as its thread.
        QTest::newRow("never set") << false << false << QStringLiteral("null");
        // A complete init() that finds no topic gives -1, and the default topic 99 of the settings
        // is not used.
        QTest::newRow("nothing stored") << true << false << QStringLiteral("-1");
        // The failure stops init() before it reaches the topic, so the thread reads as if it had
        // never run. The failure must not leave init(), or waiting for it would end the case.
        QTest::newRow("init stopped by the Wi-Fi query") << true << true << QStringLiteral("null");
    }

    void topicOfTheReport() {
        QFETCH(bool, initialised);
        QFETCH(bool, wifiFails);
        QFETCH(QString, thread);
        if (initialised)
            QCoro::waitFor(service->init(wifi(wifiFails)));

        const FormFields form = send(ErrorLogModel{.action = AppLogAction::general});

        QCOMPARE(formValue(form, "message_thread_id"), thread);
        // The steps before the failing one keep their values.
        if (initialised)
            QVERIFY(formValue(form, "text")
                        .contains(QStringLiteral("*- Make device id: * ") + LocalStorage::getMakeDeviceId()));
    }

    void nothingSentWithoutABotToken_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("empty") << QString();
        // The token is part of the path the report is posted to, so slashes in it would lead to
        // another path. It is turned down like an empty one.
        QTest::newRow("not a bot token") << QStringLiteral("123/../../evil");
    }

    void nothingSentWithoutABotToken() {
        QFETCH(QString, token);
        // The service already exists at this point; it sees the new token because it reads the
        // settings at each report.
        useSettings(token);

        const auto done = settle(service->sendLogs(ErrorLogModel{.action = AppLogAction::general}));

        // Skipping the report counts as a normal end: the call finishes without an exception, and
        // the backend has seen no request of any kind.
        QVERIFY(done.done);
        QVERIFY(!done.failure);
        QCOMPARE(backend->requestCount(), 0);
    }

    void silentChatServiceIsGivenUp() {
        // Takes the place of the prompt reply set up in init(). The service gives up after 100 ms,
        // the test waits up to 2000 ms and the reply takes 5000 ms, so the call can finish in time
        // only through the service's own timeout.
        backend->route("POST", FakeBackend::telegramSendPath(kBotToken),
                       zanthor::test::FakeReply{.body = R"({"ok":true})", .delayMs = 5000});
        service->setPostTimeout(std::chrono::milliseconds(100));

        const auto done = settle(service->sendLogs(ErrorLogModel{.action = AppLogAction::general}), 2000);

        QVERIFY(done.done);
        QVERIFY(!done.failure);
    }

    void unreachableChatServiceIsSwallowed() {
        // Nothing is expected to listen on port 1, so the connection itself fails, unlike the
        // silent server above that accepts the request.
        deployment.telegramApiUrl = QStringLiteral("http://127.0.0.1:1");

        const auto done = settle(service->sendLogs(ErrorLogModel{.action = AppLogAction::general}));

        // Reporting an error must not raise another one, so the failed post ends inside sendLogs()
        // and the caller sees a finished call.
        QVERIFY(done.done);
        QVERIFY(!done.failure);
    }
};

ZANTHOR_TEST(TestTelegramNotiService)
#include "tst_telegram_noti_service.moc"
