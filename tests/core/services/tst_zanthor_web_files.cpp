/*
 * Checks how the web service reads JSON files from a host, and what the providers built on it
 * conclude from them. init() sets up a local host and hands its override to a provider container;
 * a test then sets replies by method and path, lets a call run to its end through settle(), and
 * looks at the value or the exception that was kept. Tests that need another address build a
 * service of their own. The last two work on the providers and hold a subscription while they wait
 * for loading to end.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/raw_http_server.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"

#include <memory>

using zanthor::test::FakeReply;
using zanthor::test::settle;
using zanthor::test::StaticJsonHost;

namespace {

// Replies are set by path, so this spelling has to equal the one the service requests.
const QString kVersionPath = QStringLiteral("/api/lateset_version.json");

// The numbered places are filled in turn, so a link containing %2 or %3 would itself be filled by
// the later arguments. The flag goes in as bare text and becomes a JSON boolean: versionFile(89)
// ends in "version_code":89,"is_required":true.
QByteArray versionFile(int versionCode, const char* windowsLink = "https://host/setup.exe", bool required = true) {
    return QStringLiteral(
               R"({"version":"V3.1.0","note":"Sửa lỗi","windows_link":"%1","time_release":"2024-05-01 10:00:00",)"
               R"("version_code":%2,"is_required":%3})")
        .arg(QLatin1String(windowsLink))
        .arg(versionCode)
        .arg(required ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// The entries differ in their optional keys: the first has tags and no is_local, the second
// is_local and no tags.
const QByteArray kConfigs =
    R"([{"address":"12 Lê Lợi","ip":"http://10.0.0.2:8080","name":"Phở Hà Nội","order_online":true,"style":2,"tags":"hn"},)"
    R"({"address":"3 Hai Bà Trưng","ip":"http://10.0.0.3","name":"Bún Chả","order_online":false,"style":0,"is_local":true}])";

} // namespace

class TestZanthorWebFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<StaticJsonHost> host;
    // Declared after the host, so that it is destroyed first even without cleanup().
    std::unique_ptr<ProviderContainer> container;

    // Dereferences the container on each call, so it can be used only between init() and
    // cleanup().
    ZanthorWebService& web() { return *container->read(zanthorWebServiceProvider); }

private slots:
    void init() {
        // The host comes first because the container is built from its override.
        host = std::make_unique<StaticJsonHost>();
        container = std::make_unique<ProviderContainer>(std::vector{host->deploymentOverride()});
    }
    void cleanup() {
        // The container goes before the host, so nothing it holds outlives the host its override
        // came from.
        container.reset();
        host.reset();
    }

    void latestVersionIsReadWithJsonHeaders() {
        host->backend.route("GET", kVersionPath, FakeReply::json(versionFile(95)));

        const auto read = settle(web().getLatesetVersion());

        // Checked before the value is touched, since a failed call has none to show.
        QVERIFY2(!read.failure, qPrintable(read.failureText()));
        QCOMPARE(read.value->version, QStringLiteral("V3.1.0"));
        QCOMPARE(read.value->note, QStringLiteral("Sửa lỗi"));
        QCOMPARE(read.value->versionCode, 95);
        // The file's time carries no zone and is taken as local time.
        QCOMPARE(read.value->timeRelease, DateTime::local(2024, 5, 1, 10));
        const auto request = host->backend.lastRequest(kVersionPath);
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        QCOMPARE(request->header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request->header("Accept"), QByteArray("application/json"));
        // The file is read without credentials.
        QVERIFY(!request->hasHeader("Authorization"));
        // -1 stands for a header that was not seen.
        qsizetype contentType = -1;
        qsizetype accept = -1;
        for (qsizetype i = 0; i < request->headers.size(); ++i) {
            // Header names are case-insensitive, so they are compared in lower case.
            const QByteArray name = request->headers[i].first.toLower();
            if (name == "content-type")
                contentType = i;
            else if (name == "accept")
                accept = i;
        }
        // This also proves that Accept was sent: were it still -1, no contentType of 0 or more
        // could be smaller.
        QVERIFY(contentType >= 0 && contentType < accept);
    }

    void listsKeepFileOrderAndReadUtf8WhateverTheCharset() {
        // The body is UTF-8 although the header says latin1; decoding by the header would garble
        // the accented names compared below.
        host->backend.route("GET", kConfigPath,
                            FakeReply{.body = kConfigs, .contentType = "application/json; charset=latin1"});
        // Here the media type is not JSON either, and the second brand leaves out its locations.
        host->backend.route(
            "GET", kTagsPath,
            FakeReply{.body = R"([{"brand":"Phở","locations":[{"key":"hn","name":"Hà Nội"}]},{"brand":"B"}])",
                      .contentType = "text/plain; charset=iso-8859-1"});

        const auto configs = settle(web().getRestaurantConfig());
        const auto tags = settle(web().getRestaurantTags());

        QVERIFY2(!configs.failure, qPrintable(configs.failureText()));
        QCOMPARE(configs.value->size(), 2);
        QCOMPARE(configs.value->at(0).name, QStringLiteral("Phở Hà Nội"));
        QCOMPARE(configs.value->at(0).address, QStringLiteral("12 Lê Lợi"));
        QCOMPARE(configs.value->at(0).tags, QStringLiteral("hn"));
        QCOMPARE(configs.value->at(1).name, QStringLiteral("Bún Chả"));
        // Compared as an optional, so an absent is_local would not pass for true or false.
        QCOMPARE(configs.value->at(1).isLocal, std::optional<bool>(true));
        QVERIFY2(!tags.failure, qPrintable(tags.failureText()));
        QCOMPARE(tags.value->size(), 2);
        QCOMPARE(tags.value->at(0).brand, QStringLiteral("Phở"));
        // value(0) yields a default entry on an empty list, so a missing location fails the
        // comparison instead of asserting.
        QCOMPARE(tags.value->at(0).locations.value(0).name, QStringLiteral("Hà Nội"));
        QVERIFY(tags.value->at(1).locations.isEmpty());
    }

    void emptyConfigurationList() {
        host->backend.route("GET", kConfigPath, FakeReply::json("[]"));
        const auto configs = settle(web().getRestaurantConfig());
        // A list without entries is a result, not a failure.
        QVERIFY(!configs.failure);
        QVERIFY(configs.value->isEmpty());
    }

    void failuresAreAppExceptions_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text"); // empty: any text

        // The app's own text is expected, not the "gone" that the reply carries.
        QTest::newRow("not found") << FakeReply::json(R"({"message":"gone"})", 404) << S::current().no_data();
        QTest::newRow("server error") << FakeReply{.status = 502, .body = "<html></html>", .contentType = "text/html"}
                                      << "Sự cố phía máy chủ";
        QTest::newRow("not json") << FakeReply{.body = "<html></html>", .contentType = "text/html"} << "";
        QTest::newRow("not a list") << FakeReply::json(R"({"name":"x"})") << "";
        // One entry without a required key fails the whole list; it is not skipped.
        QTest::newRow("entry without style")
            << FakeReply::json(R"([{"address":"a","ip":"b","name":"c","order_online":true}])") << "";
        // The byte E1 opens a three-byte UTF-8 sequence, but a quote follows it, so the text
        // cannot be decoded. An ordinary literal is used because a raw one would keep the escape
        // as characters.
        QTest::newRow("not UTF-8") << FakeReply::json(
                                          "[{\"address\":\"a\",\"ip\":\"b\",\"name\":\"Ph\xe1\",\"order_online\":true,"
                                          "\"style\":0}]")
                                   << "";
    }

    void failuresAreAppExceptions() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        host->backend.route("GET", kConfigPath, reply);

        const auto configs = settle(web().getRestaurantConfig());

        QVERIFY(configs.done);
        // Must hold before the rethrow below, which needs a non-null exception pointer.
        QVERIFY(configs.failure);
        try {
            // Rethrowing recovers the type: an AppException goes to the first handler, and
            // whatever else was thrown ends in the last one and fails the test.
            std::rethrow_exception(configs.failure);
        } catch (const AppException& failure) {
            QVERIFY(!failure.messageError.isEmpty());
            if (!text.isEmpty())
                QCOMPARE(failure.messageError, text);
        } catch (...) {
            QFAIL("not an AppException");
        }
    }

    // Like the back end's calls: no redirect is followed, and a file cut short is no file.
    void redirectsAndCutFilesFail_data() {
        QTest::addColumn<bool>("redirect");
        QTest::newRow("redirect to another host") << true;
        QTest::newRow("body cut short") << false;
    }
    void redirectsAndCutFilesFail() {
        QFETCH(bool, redirect);
        // Serves a good list, so following the redirect would succeed and also show in the request
        // count.
        zanthor::test::FakeBackend elsewhere;
        elsewhere.route("GET", kConfigPath, FakeReply::json(kConfigs));
        // Gets the first 40 bytes of the list together with the length of the whole.
        zanthor::test::RawHttpServer cut(
            zanthor::test::RawHttpServer::cutShort(kConfigs.left(40), int(kConfigs.size())));
        host->backend.route("GET", kConfigPath,
                            FakeReply{.status = 302,
                                      .body = {},
                                      .contentType = {},
                                      .headers = {{"Location", (elsewhere.baseUrl() + kConfigPath).toUtf8()}}});
        // Built directly on an address, because the container's service knows only the host; the
        // row picks the redirecting host or the cut-off server.
        ZanthorWebService web(redirect ? host->backend.baseUrl() : cut.baseUrl());

        const auto configs = settle(web.getRestaurantConfig());

        QVERIFY(configs.done);
        QVERIFY_THROWS_EXCEPTION(AppException, std::rethrow_exception(configs.failure));
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void unreachableHostIsAnAppException() {
        // Nothing is expected to listen on this loopback port, so the request fails without any
        // HTTP reply.
        ZanthorWebService unreachable(QStringLiteral("http://127.0.0.1:1"));

        const auto version = settle(unreachable.getLatesetVersion());

        QVERIFY(version.done);
        QVERIFY(version.failure);
        QVERIFY_THROWS_EXCEPTION(AppException, std::rethrow_exception(version.failure));
    }

    void windowsUpdateDecision_data() {
        QTest::addColumn<FakeReply>("file");
        QTest::addColumn<bool>("isEnable");
        QTest::addColumn<bool>("isRequired");

        // The rows take the running build as number 89: 90 offers an update and 89 does not. The
        // required flag follows the file even when no update is offered, as in the rows for the
        // own build number and the empty link; without a file both are false.
        QTest::newRow("newer release") << FakeReply::json(versionFile(90)) << true << true;
        QTest::newRow("optional release")
            << FakeReply::json(versionFile(90, "https://host/s.exe", false)) << true << false;
        QTest::newRow("own build number") << FakeReply::json(versionFile(89)) << false << true;
        QTest::newRow("no windows installer") << FakeReply::json(versionFile(95, "")) << false << true;
        QTest::newRow("file missing") << FakeReply::json("{}", 404) << false << false;
    }

    void windowsUpdateDecision() {
        QFETCH(FakeReply, file);
        QFETCH(bool, isEnable);
        QFETCH(bool, isRequired);
        host->backend.route("GET", kVersionPath, file);
        // Held to the end of the function, so the provider stays followed while the file loads.
        const Subscription following = container->listen(checkUpdateAppWindowsProvider, [](const auto&) {});

        const auto decision = container->read(checkUpdateAppWindowsProvider);
        QVERIFY(decision.hasValue());
        // Before the file has arrived there is already a decision, and it offers no update.
        QCOMPARE(decision.value().isEnable, false);
        // Waits for the end of loading, not for a value, because the row with the missing file
        // ends in a failure.
        QTRY_VERIFY(!container->read(zanthorWebLatesetVersionProvider).isLoading());

        const AppUpdateResult result = container->read(checkUpdateAppWindowsProvider).value();
        QCOMPARE(result.isEnable, isEnable);
        QCOMPARE(result.isRequired, isRequired);
    }

    void refreshingReadsTheFileAgain() {
        host->backend.route("GET", kConfigPath, FakeReply::json("[]"));
        const Subscription following = container->listen(restaurantConfigZanthorWebProvider, [](const auto&) {});
        QTRY_VERIFY(container->read(restaurantConfigZanthorWebProvider).hasValue());
        QVERIFY(container->read(restaurantConfigZanthorWebProvider).value().isEmpty());

        host->backend.route("GET", kConfigPath, FakeReply::json(kConfigs));
        // The new reply alone changes nothing for the provider; invalidating it is what causes the
        // second request.
        container->invalidate(restaurantConfigZanthorWebProvider);

        QTRY_COMPARE(container->read(restaurantConfigZanthorWebProvider).value().size(), 2);
        // Exactly two requests: the repeated reads while waiting did not fetch the file again.
        QCOMPARE(host->backend.requestsTo(kConfigPath).size(), 2);
    }
};

ZANTHOR_TEST(TestZanthorWebFiles)
#include "tst_zanthor_web_files.moc"
