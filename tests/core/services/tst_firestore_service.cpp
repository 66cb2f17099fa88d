/*
 * Runs the Firestore client, the service built on it and the providers that read through it
 * against a fake HTTP back end, checking both the requests that go out and what comes back. Before
 * each test a new settings store, a new back end and a client aimed at that back end are set up,
 * in that order. A test first scripts a route, then settles a service call or listens to a
 * provider, and then compares the value or failure text and the recorded requests. The tests of
 * followed data swap the route while a listener is held and rely on the client's short reload
 * interval to bring in the change.
 */
#include "support/deployment_override.h"
#include "support/fake_backend.h"
#include "support/raw_http_server.h"
#include "support/test_registry.h"

#include "base/config/app_config.h"
#include "base/records/json_value.h"
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/services/app_update_provider.h"
#include "core/services/firestore_client_provider.h"
#include "core/services/firestore_restaurant_configs.h"
#include "core/services/firestore_service.h"
#include "core/services/firestore_value.h"
#include "core/storages/local_storage.h"

#include <QTemporaryDir>

#include <memory>

using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;
using zanthor::test::settle;

// Lets Json be the type of a data column for addColumn and QFETCH. It stands at global scope
// because the macro specializes a Qt template.
Q_DECLARE_METATYPE(Json)

namespace {

// The other paths are built on this root. Its project id has to match the one clientOf() sets, or
// the client's requests would miss the routes.
const QString kDocuments = QStringLiteral("/v1/projects/demo-project/databases/(default)/documents");
const QString kUpdatePath = kDocuments + QStringLiteral("/app/update");
// A query is posted to the documents root with a colon suffix and no slash; the collection it asks
// for is named in the body, not in the path.
const QString kRunQueryPath = kDocuments + QStringLiteral(":runQuery");
const QString kDevicesPath = kDocuments + QStringLiteral("/devices_update");

Json json(const char* text) {
    return parseJson(QByteArray(text));
}

// Only the version varies. Whole numbers are text and times are strings, as in Firestore's REST
// format, and the empty arrayValue has no "values" member, which the reader has to accept. The
// .250Z in the release time is what documentGet() expects back as 250 ms.
QByteArray updateDocument(const char* version) {
    return QStringLiteral(R"({"name":"projects/demo-project/databases/(default)/documents/app/update","fields":{)"
                          R"("version":{"stringValue":"%1"},"version_code":{"integerValue":"95"},)"
                          R"("windows_link":{"stringValue":"https://host/setup.exe"},)"
                          R"("time_release":{"timestampValue":"2024-05-01T03:00:00.250Z"},)"
                          R"("only":{"arrayValue":{}},"is_required":{"booleanValue":true}}})")
        .arg(QLatin1String(version))
        .toUtf8();
}

// A query's reply is an array whose elements pair a document with a read time. The style arrives
// as the text "2" and is expected in the record as the number 2.
const QByteArray kConfigResults =
    R"([{"document":{"name":"projects/demo-project/databases/(default)/documents/configs/a","fields":{)"
    R"("address":{"stringValue":"12 Lê Lợi"},"ip":{"stringValue":"http://10.0.0.2"},"name":{"stringValue":"Phở"},)"
    R"("order_online":{"booleanValue":true},"style":{"integerValue":"2"},"active":{"booleanValue":true}}},)"
    R"("readTime":"2024-05-01T03:00:00Z"}])";

// The error goes into both the HTTP status and the body: 403, "PERMISSION_DENIED" and "Denied."
// are read back by the client as "[cloud_firestore/permission-denied] Denied."
FakeReply firestoreError(int status, const char* code, const char* message) {
    // The two texts are filled in one arg() call, message before code, because %2 is the message
    // and %3 the status name. One call also keeps a percent sign in the message from being taken
    // for a placeholder.
    return FakeReply::json(QStringLiteral(R"({"error":{"code":%1,"message":"%2","status":"%3"}})")
                               .arg(status)
                               .arg(QLatin1String(message), QLatin1String(code))
                               .toUtf8(),
                           status);
}

} // namespace

// A test that needs another server or other overrides builds its own client or container from the
// helpers here, and leaves the shared client as it is.
class TestFirestoreService : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    // Each test scripts its own routes on this object. A route set again for the same method and
    // path replaces the earlier reply, which is how a document "changes" during a test.
    std::unique_ptr<FakeBackend> backend;
    // Shared by service() and the override in withClient(), so direct calls and providers reach
    // the same back end.
    std::shared_ptr<FirestoreClient> client;

    // Takes the base URL so that the same project and key can be aimed at a server that cuts its
    // replies or at a port that refuses. The 40 ms reload lets the tests that wait for a change
    // see several reloads within QTRY's default five seconds.
    std::shared_ptr<FirestoreClient> clientOf(const QString& baseUrl) const {
        DeploymentSettings::FirebaseOptions options;
        options.projectId = QStringLiteral("demo-project");
        options.apiKey = QStringLiteral("web-key");
        return std::make_shared<FirestoreClient>(options,
                                                 FirestoreSettings{.baseUrl = baseUrl,
                                                                   .reloadInterval = std::chrono::milliseconds(40),
                                                                   .requestTimeout = std::chrono::seconds(5)});
    }
    FirestoreService service() const { return FirestoreService(client); }
    // A container whose Firestore app is the test's client.
    std::vector<ProviderOverride> withClient(std::vector<ProviderOverride> overrides = {}) const {
        // The init-capture copies the shared pointer, so the override holds the client itself and
        // does not depend on this object.
        overrides.push_back(override(firestoreClientProvider, [client = client](Ref&) { return client; }));
        return overrides;
    }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        // Login data and the mark of a written device record live in this store, so a new file for
        // each test keeps them apart: the rows of deviceRecordConditions() that expect a post need
        // a store with no mark. The call is waited for because the tests use the store at once.
        QCoro::waitFor(
            LocalStorage::initialize(folder->filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
        backend = std::make_unique<FakeBackend>();
        // Comes after the back end is made, since the base URL is known only then.
        client = clientOf(backend->baseUrl());
    }

    // Only the back end goes here; the folder and the client stay until the next init() replaces
    // them.
    void cleanup() { backend.reset(); }

    void valuesReadAsPlainJson_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<Json>("expected");

        QTest::newRow("text") << json(R"({"stringValue":"Phở"})") << Json("Phở");
        // This is -(2^53 + 1), a whole number a double cannot hold. A reader that went through a
        // double would give -9007199254740992 and fail the row.
        QTest::newRow("whole number from text")
            << json(R"({"integerValue":"-9007199254740993"})") << Json(qint64(-9007199254740993LL));
        QTest::newRow("real") << json(R"({"doubleValue":2.5})") << Json(2.5);
        // The expected value is parsed from "3.0" so that it is a real too; a whole 3 would be
        // written as "3".
        QTest::newRow("whole real stays real") << json(R"({"doubleValue":3.0})") << json("3.0");
        QTest::newRow("boolean") << json(R"({"booleanValue":false})") << Json(false);
        QTest::newRow("null") << json(R"({"nullValue":null})") << Json();
        // A time keeps its wrapper instead of becoming a bare string, so that a later reader can
        // still tell it from text.
        QTest::newRow("timestamp") << json(R"({"timestampValue":"2024-05-01T03:00:00Z"})")
                                   << json(R"({"timestampValue":"2024-05-01T03:00:00Z"})");
        QTest::newRow("nested map and list")
            << json(
                   R"({"mapValue":{"fields":{"a":{"arrayValue":{"values":[{"integerValue":"1"},{"nullValue":null}]}}}}})")
            << json(R"({"a":[1,null]})");
        // Empty containers come without their "fields" or "values" member and must still read as
        // {} and [], not as null or a failure.
        QTest::newRow("empty map and list")
            << json(R"({"arrayValue":{"values":[{"mapValue":{}},{"arrayValue":{}}]}})") << json("[{},[]]");
    }

    void valuesReadAsPlainJson() {
        QFETCH(Json, value);
        QFETCH(Json, expected);
        const Json read = jsonFromFirestoreValue(value);
        // Compared as text because 3 and 3.0 are equal as Json numbers, and the row for the whole
        // real would then prove nothing.
        QCOMPARE(toQString(read.dump()), toQString(expected.dump()));
    }

    void plainJsonWritesAsValuesAndBack() {
        const Json plain = json(R"({"version":"V3.0.2","device_id":null,"restaurant_id":-1,"ok":true,"ratio":0.5,)"
                                R"("list":[1,"a"],"map":{"k":{}}})");
        const Json fields = firestoreFieldsFromJson(plain);
        // A whole number is written as text inside integerValue, the same form the reader takes it
        // from.
        QCOMPARE(toQString(fields["restaurant_id"].dump()), QStringLiteral(R"({"integerValue":"-1"})"));
        // Null is written as the name NULL_VALUE, while the reading rows above use a JSON null.
        // The round trip below shows that the reader takes the name as well.
        QCOMPARE(toQString(fields["device_id"].dump()), QStringLiteral(R"({"nullValue":"NULL_VALUE"})"));
        QCOMPARE(toQString(jsonFromFirestoreFields(fields).dump()), toQString(plain.dump()));
        // A value type the reader does not know has to throw; read as null, the field would be
        // lost without a sign.
        QVERIFY_THROWS_EXCEPTION(std::exception, jsonFromFirestoreValue(json(R"({"futureValue":1})")));
    }

    void timestampsHaveMicrosecondsInUtc() {
        // The last two arguments are 123 ms and 456 µs, which together give the fraction .123456
        // below.
        const DateTime moment = DateTime::utc(2024, 5, 1, 3, 4, 5, 123, 456);
        QCOMPARE(toQString(firestoreTimestampValue(moment).dump()),
                 QStringLiteral(R"({"timestampValue":"2024-05-01T03:04:05.123456Z"})"));
        // The same instant held in local time has to give the same UTC text.
        QCOMPARE(firestoreTimestampValue(moment.toLocal()), firestoreTimestampValue(moment));
    }

    // The project id becomes one segment of the request path, so an id that could add a segment,
    // start a query or climb a level has to be refused.
    void clientRejectsProjectsThatAreNoPathSegment_data() {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "demo-project" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "demo/../other" << false;
        QTest::newRow("query") << "demo?x=1" << false;
        // Dots are allowed inside an id, as the next row shows, so a check of the characters alone
        // would let this one through; the first character needs a rule of its own.
        QTest::newRow("dot segment") << ".." << false;
        QTest::newRow("every allowed sign") << "my.project:eu_1-b" << true;
        QTest::newRow("sign first") << "-demo" << false;
        QTest::newRow("letter beyond ASCII") << "dự-án" << false;
        // The last character is an Arabic-Indic three, which Qt's Unicode-aware QChar::isDigit()
        // accepts. The rule has to be limited to ASCII to refuse it.
        QTest::newRow("digit beyond ASCII") << "demo٣" << false;
        QTest::newRow("space") << "demo project" << false;
    }

    void clientRejectsProjectsThatAreNoPathSegment() {
        QFETCH(QString, projectId);
        QFETCH(bool, accepted);
        DeploymentSettings::FirebaseOptions options;
        options.projectId = projectId;
        bool threw = false;
        try {
            // The constructor itself has to refuse the id, before there is any request. An
            // exception of another type is not caught here, so it does not pass for a refusal.
            FirestoreClient(options, {.baseUrl = backend->baseUrl()});
        } catch (const FirestoreException&) {
            threw = true;
        }
        QCOMPARE(threw, !accepted);
    }

    void theRunsAppFollowsTheDeployment_data() {
        QTest::addColumn<bool>("useFirebase");
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<bool>("hasApp");
        QTest::newRow("firebase on") << true << "demo-project" << true;
        QTest::newRow("firebase off") << false << "demo-project" << false;
        // A project id the client refuses must not break the provider: the run goes on without an
        // app, and reads fail just as with Firebase turned off.
        QTest::newRow("no usable project") << true << "a/b" << false;
    }
    void theRunsAppFollowsTheDeployment() {
        QFETCH(bool, useFirebase);
        QFETCH(QString, projectId);
        QFETCH(bool, hasApp);
        DeploymentSettings deployment;
        deployment.firebase.projectId = projectId;
        deployment.firebase.apiKey = QStringLiteral("web-key");
        deployment.firestoreUrl = backend->baseUrl();
        ProviderContainer container({zanthor::test::deploymentOverride(deployment),
                                     override(useFirebaseProvider, [useFirebase](Ref&) { return useFirebase; })});
        // Routed in every row, so a request sent by mistake in a row without an app would find a
        // document and show up as a missing failure.
        backend->route("GET", kUpdatePath, FakeReply::json(updateDocument("V3.1.0")));

        // The service is built even when the provider has no app to give; the failure comes out of
        // the settled read, not while the reference is being made.
        const auto read = settle(FirestoreService(container.read(firestoreClientProvider)).getAppUpdateRef().get());

        QVERIFY(read.done);
        QCOMPARE(read.failureText(),
                 hasApp ? QString()
                        : QStringLiteral("[cloud_firestore/no-app] No Firebase App '[DEFAULT]' has been created."));
        QCOMPARE(backend->requestsTo(kUpdatePath).size(), hasApp ? 1 : 0);
    }

    void documentGet_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("failure");

        QTest::newRow("exists") << FakeReply::json(updateDocument("V3.1.0")) << true << "";
        // A missing document is an answer, not a failure: the read succeeds and holds no document.
        QTest::newRow("missing") << firestoreError(404, "NOT_FOUND", "Document not found") << false << "";
        // The failure code is the status name in lower case with hyphens, so PERMISSION_DENIED
        // becomes permission-denied; the message follows unchanged.
        QTest::newRow("refused") << firestoreError(403, "PERMISSION_DENIED", "Missing or insufficient permissions.")
                                 << false << "[cloud_firestore/permission-denied] Missing or insufficient permissions.";
        QTest::newRow("not json") << FakeReply{.body = "<html>", .contentType = "text/html"} << false << "";
    }

    void documentGet() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, exists);
        QFETCH(QString, failure);
        backend->route("GET", kUpdatePath, reply);

        const auto read = settle(service().getAppUpdateRef().get());

        QVERIFY(read.done);
        // Only the code of this failure is compared, as the rest of the text depends on the
        // parser. The row's other two columns are not used.
        if (QTest::currentDataTag() == QLatin1String("not json")) {
            QVERIFY(read.failure);
            QVERIFY(read.failureText().startsWith(QStringLiteral("[cloud_firestore/internal]")));
            return;
        }
        QCOMPARE(read.failureText(), failure);
        if (!failure.isEmpty())
            return;
        // There are two layers here: the outer one says that the read gave a result, the inner one
        // whether the document exists. That is why the record below is reached with two
        // dereferences.
        QCOMPARE(read.value->has_value(), exists);
        if (exists)
            QCOMPARE(recordFromJson<AppUpdateModel>(**read.value).timeRelease, DateTime::utc(2024, 5, 1, 3, 0, 0, 250));
        const auto request = backend->lastRequest(kUpdatePath);
        // The key travels in a header and the query stays empty, so the key is not part of the
        // URL.
        QCOMPARE(request->header("X-Goog-Api-Key"), QByteArray("web-key"));
        QVERIFY(request->rawQuery.isEmpty());
    }

    // The key never follows a redirect, and a reply cut short is no reply.
    void redirectsAndCutRepliesFail_data() {
        QTest::addColumn<bool>("redirect");
        QTest::newRow("redirect to another host") << true;
        QTest::newRow("body cut short") << false;
    }
    void redirectsAndCutRepliesFail() {
        QFETCH(bool, redirect);
        FakeBackend elsewhere;
        // The other host would answer with a good document. A client that followed the redirect
        // would therefore succeed, and the test would fail on both the missing failure and the
        // request count.
        elsewhere.route("GET", kUpdatePath, FakeReply::json(updateDocument("V3.1.0")));
        const QByteArray document = FakeReply::json(updateDocument("V3.1.0")).body;
        // The server gets the first 20 bytes of the body together with the size of the whole
        // document, so fewer bytes arrive than were announced.
        zanthor::test::RawHttpServer cut(
            zanthor::test::RawHttpServer::cutShort(document.left(20), int(document.size())));
        backend->route("GET", kUpdatePath,
                       FakeReply{.status = 302,
                                 .body = {},
                                 .contentType = {},
                                 .headers = {{"Location", (elsewhere.baseUrl() + kUpdatePath).toUtf8()}}});

        // The redirect is routed in both rows, but in the second the client talks to the raw
        // server and does not meet it.
        const auto read =
            settle(FirestoreService(clientOf(redirect ? backend->baseUrl() : cut.baseUrl())).getAppUpdateRef().get());

        QVERIFY(read.done);
        QVERIFY(read.failure);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void unreachableServiceFails() {
        // Nothing is expected to listen on port 1 of the loopback address, so the connection
        // fails. Only the code is compared, since the rest of the message comes from the network
        // layer.
        const auto read =
            settle(FirestoreService(clientOf(QStringLiteral("http://127.0.0.1:1"))).getAppUpdateRef().get());
        QVERIFY(read.done);
        QVERIFY(read.failureText().startsWith(QStringLiteral("[cloud_firestore/unavailable]")));
    }

    void queryAsksForOneEqualField() {
        backend->route("POST", kRunQueryPath, FakeReply::json(kConfigResults));

        const auto read = settle(service().getRestaurantConfigsRef().where(QStringLiteral("active"), true).get());

        QVERIFY2(!read.failure, qPrintable(read.failureText()));
        QCOMPARE(read.value->size(), 1);
        QCOMPARE(read.value->at(0).name,
                 QStringLiteral("projects/demo-project/databases/(default)/documents/configs/a"));
        // The fields of a query result are already plain JSON, so the same record parser takes
        // them as takes a single document's.
        QCOMPARE(recordFromJson<RestaurantConfigModel>(read.value->at(0).fields).name, QStringLiteral("Phở"));
        const Json sent = parseJson(backend->lastRequest(kRunQueryPath)->body);
        QVERIFY(jsonDeepEquals(
            sent, json(R"({"structuredQuery":{"from":[{"collectionId":"configs"}],"where":{"fieldFilter":{)"
                       R"("field":{"fieldPath":"active"},"op":"EQUAL","value":{"booleanValue":true}}}}})")));
    }

    void emptyQueryGivesNoDocuments() {
        // A query without a match still answers with one element that has a read time and no
        // document. Counting elements instead of documents would give 1 here.
        backend->route("POST", kRunQueryPath, FakeReply::json(R"([{"readTime":"2024-05-01T03:00:00Z"}])"));
        const auto read = settle(service().getRestaurantConfigsRef().where(QStringLiteral("active"), true).get());
        QVERIFY(!read.failure);
        QVERIFY(read.value->isEmpty());
    }

    void updateRecordFollowsTheDocument() {
        backend->route("GET", kUpdatePath, firestoreError(404, "NOT_FOUND", "Document not found"));
        ProviderContainer container(withClient());
        // The subscription is held to the end of the test so that the provider stays in use while
        // the routes change under it.
        const Subscription following = container.listen(checkUpdateAppProvider, [](const auto&) {});
        // Reads the state anew at each call, because the QTRY macros evaluate their expression
        // again until it holds; a state copied once would not change.
        auto update = [&] {
            return container.read(appUpdateProvider)->state();
        };

        // The 404 ends in a value that holds no record, which is different from still loading and
        // from an error.
        QTRY_VERIFY(update().hasValue());
        QVERIFY(!update().value().has_value());

        backend->route("GET", kUpdatePath, FakeReply::json(updateDocument("V3.1.0")));
        QTRY_VERIFY(update().hasValue() && update().value().has_value());
        QCOMPARE(update().value()->version, QStringLiteral("V3.1.0"));
        QVERIFY(container.read(checkUpdateAppProvider).value().isEnable);

        // A reload that fails keeps the record; the next one that reads brings the change.
        backend->route("GET", kUpdatePath, FakeReply{.status = 503, .body = "{}"});
        // Counted after the failing route is set. With 3 requests so far the wait ends at 5: at
        // least two reloads met the 503, so the first failure did not stop the reloading.
        const qsizetype before = backend->requestsTo(kUpdatePath).size();
        QTRY_VERIFY(backend->requestsTo(kUpdatePath).size() > before + 1);
        QCOMPARE(update().value()->version, QStringLiteral("V3.1.0"));
        backend->route("GET", kUpdatePath, FakeReply::json(updateDocument("V3.2.0")));
        QTRY_COMPARE(update().value()->version, QStringLiteral("V3.2.0"));
    }

    void updateRecordFailsWhenTheFirstReadFails() {
        backend->route("GET", kUpdatePath, firestoreError(403, "PERMISSION_DENIED", "Denied."));
        ProviderContainer container(withClient());
        const Subscription following = container.listen(checkUpdateAppProvider, [](const auto&) {});

        // With no earlier record to keep, a failed first read becomes an error, unlike a failed
        // reload after a good read.
        QTRY_VERIFY(container.read(appUpdateProvider)->state().hasError());
        QCOMPARE(container.read(appUpdateProvider)->state().errorText(),
                 QStringLiteral("[cloud_firestore/permission-denied] Denied."));
        // The error stops at this provider: it still has a value, which offers no update.
        QVERIFY(!container.read(checkUpdateAppProvider).value().isEnable);
    }

    void restaurantConfigsFromFirestore() {
        backend->route("POST", kRunQueryPath, FakeReply::json(R"([{"readTime":"2024-05-01T03:00:00Z"}])"));
        ProviderContainer container(withClient());
        const Subscription following = container.listen(restaurantConfigsProvider, [](const auto&) {});
        auto configs = [&] {
            return container.read(restaurantConfigsProvider)->state();
        };

        QTRY_VERIFY(configs().hasValue());
        QVERIFY(configs().value().isEmpty());
        backend->route("POST", kRunQueryPath, FakeReply::json(kConfigResults));
        // Gives -1 while there is no value, so that the wait goes on instead of reading a value
        // that is not there. The size then goes from 0 to 1 with a reload.
        QTRY_COMPARE(configs().hasValue() ? configs().value().size() : -1, 1);
        QCOMPARE(configs().value().at(0).style, 2);
    }

    void restaurantConfigsNeedFirebase() {
        // The client is still supplied, so the error below can only come from Firebase being off
        // and not from a missing client.
        ProviderContainer container(withClient({override(useFirebaseProvider, [](Ref&) { return false; })}));
        const Subscription following = container.listen(restaurantConfigsProvider, [](const auto&) {});

        // Checked without waiting: the error has to be there as soon as the provider is listened
        // to.
        QVERIFY(container.read(restaurantConfigsProvider)->state().hasError());
        QCOMPARE(container.read(restaurantConfigsProvider)->state().errorText(),
                 QStringLiteral("Thiết bị không hỗ trợ lấy dữ liệu từ máy chủ này!"));
        QCOMPARE(backend->requestCount(), 0);
    }

    void deviceRecordIsWrittenOncePerVersion() {
        const DateTime now = DateTime::utc(2024, 5, 1, 3, 4, 5, 123, 456);
        // The restaurant id in the record is taken from the stored login, so the login has to be
        // saved before the check runs.
        LoginResponse login;
        login.restaurant = RestaurantModel{.id = 57};
        QCoro::waitFor(LocalStorage::setDataLogin(login));
        LocalStorage::initializeDeviceConfig();
        backend->route(
            "POST", kDevicesPath,
            FakeReply::json(R"({"name":"projects/demo-project/databases/(default)/documents/devices_update/x"})"));

        QVERIFY(settle(service().checkDeviceAppUpdate(true, now)).done);

        QCOMPARE(backend->requestsTo(kDevicesPath).size(), 1);
        const Json fields = parseJson(backend->lastRequest(kDevicesPath)->body).at("fields");
        // A device id that is not there is written as an explicit null instead of being left out,
        // and the time keeps its microseconds.
        const Json expected{{"version", {{"stringValue", appConfig().version.toStdString()}}},
                            {"make_device_id", {{"stringValue", LocalStorage::getMakeDeviceId().toStdString()}}},
                            {"device_id", {{"nullValue", "NULL_VALUE"}}},
                            {"time", {{"timestampValue", "2024-05-01T03:04:05.123456Z"}}},
                            {"restaurant_id", {{"integerValue", "57"}}}};
        QCOMPARE(toQString(fields.dump()), toQString(expected.dump()));
        // The comparison above has the same getter on its expected side and would also hold for an
        // empty id, so the id is checked on its own.
        QVERIFY(!LocalStorage::getMakeDeviceId().isEmpty());
        // Waited for, as the mark may be stored only after the call has ended.
        QTRY_COMPARE(LocalStorage::getDeviceAppUpdate(), std::optional<QString>(appConfig().version));

        // The mark now names this version, so the second call posts nothing and the count stays at
        // 1.
        QVERIFY(settle(service().checkDeviceAppUpdate(true, now)).done);
        QCOMPARE(backend->requestsTo(kDevicesPath).size(), 1);
    }

    void deviceRecordConditions_data() {
        QTest::addColumn<bool>("useFirebase");
        QTest::addColumn<bool>("marked"); // this version's record already written
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("markedAfter");

        const FakeReply added = FakeReply::json(R"({"name":"x"})");
        QTest::newRow("firebase off") << false << false << added << 0 << false;
        QTest::newRow("already written") << true << true << added << 0 << true;
        // A write that fails leaves no mark, so a later check can try again.
        QTest::newRow("write refused") << true << false << firestoreError(403, "PERMISSION_DENIED", "Denied.") << 1
                                       << false;
        QTest::newRow("server fails") << true << false << FakeReply{.status = 500, .body = "oops"} << 1 << false;
    }

    void deviceRecordConditions() {
        QFETCH(bool, useFirebase);
        QFETCH(bool, marked);
        QFETCH(FakeReply, reply);
        QFETCH(int, posts);
        QFETCH(bool, markedAfter);
        if (marked)
            LocalStorage::setDeviceAppUpdate();
        backend->route("POST", kDevicesPath, reply);

        // Runs after the mark and the route are set, as both decide what it does: the mark whether
        // it posts, the reply whether it marks.
        const auto done = settle(service().checkDeviceAppUpdate(useFirebase, DateTime::local(2026, 3, 5, 10, 0)));

        QVERIFY(done.done);
        // Holds for the refused write and the 500 too: a record that cannot be written is not
        // reported to the caller as a failure.
        QVERIFY(!done.failure);
        QCOMPARE(backend->requestsTo(kDevicesPath).size(), posts);
        QCOMPARE(LocalStorage::getDeviceAppUpdate().has_value(), markedAfter);
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
ZANTHOR_TEST(TestFirestoreService)
#include "tst_firestore_service.moc"
