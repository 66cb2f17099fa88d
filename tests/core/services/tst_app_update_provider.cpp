/*
 * Runs the update providers against a fake document whose snapshots the tests push by hand.
 * Listening to checkUpdateAppProvider brings the notifier to subscribe to the document, which
 * stores the callbacks; a pushed snapshot then changes the notifier's state, and the decision read
 * next follows from it. So a test listens before it pushes, and holds that subscription while it
 * reads. With Firebase switched off the document is not subscribed to at all.
 */
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include "base/config/app_config.h"
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/services/app_update_provider.h"
#include "core/storages/local_storage.h"

#include <QTemporaryDir>

namespace {

// The update document as the tests publish it.
struct FakeDocument : AppUpdateDocument {
    // Empty until listen() has run; calling it earlier throws std::bad_function_call.
    std::function<void(const std::optional<Json>&)> onSnapshot;
    std::function<void(std::exception_ptr)> onError;
    int listeners = 0;

    Subscription listen(std::function<void(const std::optional<Json>&)> snapshot,
                        std::function<void(std::exception_ptr)> error) override {
        onSnapshot = std::move(snapshot);
        onError = std::move(error);
        ++listeners;
        // Holds a bare pointer to this document, which must therefore outlive the subscription.
        // Only the count drops; the stored callbacks stay.
        return Subscription([this] { --listeners; });
    }
};

Json record(const QString& version, int versionCode, const QString& windowsLink, bool isRequired) {
    return Json{{"version", version.toStdString()},
                {"version_code", versionCode},
                {"windows_link", windowsLink.toStdString()},
                {"time_release", "2024-05-01 10:00:00"},
                {"is_required", isRequired}};
}

struct Fixture {
    // Declared before the container, so destroyed after it: a subscription the container still
    // holds can count down on a living document.
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
    // Read when the override runs, so a test changes it before it first listens.
    bool useFirebase = true;
    ProviderContainer container{{
        override(appUpdateDocumentProvider,
                 [this](Ref&) { return std::static_pointer_cast<AppUpdateDocument>(document); }),
        override(useFirebaseProvider, [this](Ref&) { return useFirebase; }),
    }};

    AppUpdateNotifier::Value update() { return container.read(appUpdateProvider)->state(); }
    // Expects a ready value even while the update itself is loading or has failed, since the
    // decision then falls back to offering nothing.
    AppUpdateResult decision() {
        const auto value = container.read(checkUpdateAppProvider);
        Q_ASSERT(value.hasValue() && !value.isLoading());
        return value.value();
    }
};

} // namespace

class AppUpdateProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_settings.reopen(); }
    void firebaseOffFailsAtOnceAndOffersNothing() {
        Fixture fixture;
        fixture.useFirebase = false;
        const Subscription following = fixture.container.listen(checkUpdateAppProvider, [](const auto&) {});

        QVERIFY(fixture.update().hasError());
        QCOMPARE(fixture.update().errorText(), QStringLiteral("Thiết bị không hỗ trợ cập nhật từ máy chủ này!"));
        QCOMPARE(fixture.document->listeners, 0);
        QCOMPARE(fixture.decision().isEnable, false);
        QCOMPARE(fixture.decision().isRequired, false);
    }

    void followsTheDocumentFromAbsentToPublished() {
        Fixture fixture;
        const Subscription following = fixture.container.listen(checkUpdateAppProvider, [](const auto&) {});
        QVERIFY(fixture.update().isLoading());
        QCOMPARE(fixture.decision().isEnable, false);

        fixture.document->onSnapshot(std::nullopt);
        // Two layers: the state has a value, and that value is an empty optional, which tells an
        // absent document from one still loading.
        QVERIFY(fixture.update().hasValue() && !fixture.update().value().has_value());
        QCOMPARE(fixture.decision().isEnable, false);

        fixture.document->onSnapshot(
            record(QStringLiteral("V3.1.0"), 90, QStringLiteral("https://dl/ZPOS.exe"), false));
        QCOMPARE(fixture.update().value()->version, QStringLiteral("V3.1.0"));
        QCOMPARE(fixture.decision().isEnable, true);
        QCOMPARE(fixture.decision().isRequired, false);
    }

    void decisionOfARecord_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("versionCode");
        QTest::addColumn<QString>("windowsLink");
        QTest::addColumn<bool>("isRequired");
        QTest::addColumn<bool>("isEnable");
        QTest::newRow("newer, required") << "V3.1.0" << 90 << "https://dl/ZPOS.exe" << true << true;
        // Build 95 is above the 90 accepted in the first row, yet the version alone stops the
        // offer.
        QTest::newRow("running version, required") << "V3.0.2" << 95 << "https://dl/ZPOS.exe" << true << false;
        // One below the 90 that the first row accepts with the same version and link.
        QTest::newRow("old build number") << "V3.1.0" << 89 << "https://dl/ZPOS.exe" << false << false;
        QTest::newRow("no Windows installer") << "V3.1.0" << 90 << "" << true << false;
    }
    void decisionOfARecord() {
        QFETCH(QString, version);
        QFETCH(int, versionCode);
        QFETCH(QString, windowsLink);
        QFETCH(bool, isRequired);
        QFETCH(bool, isEnable);
        Fixture fixture;
        const Subscription following = fixture.container.listen(checkUpdateAppProvider, [](const auto&) {});

        fixture.document->onSnapshot(record(version, versionCode, windowsLink, isRequired));

        QCOMPARE(fixture.decision().isEnable, isEnable);
        // The flag passes through even when nothing is offered, as in the rows with V3.0.2 and
        // with the empty link.
        QCOMPARE(fixture.decision().isRequired, isRequired);
    }

    void aMalformedDocumentEndsTheFollowing() {
        Fixture fixture;
        const Subscription following = fixture.container.listen(checkUpdateAppProvider, [](const auto&) {});
        // An offer has to stand first, so that the checks below show it being withdrawn.
        fixture.document->onSnapshot(record(QStringLiteral("V3.1.0"), 90, QStringLiteral("x"), true));
        QCOMPARE(fixture.decision().isEnable, true);

        fixture.document->onSnapshot(Json{{"version", 3}});

        QVERIFY(fixture.update().hasError());
        // The error makes the notifier let go of the document: 1 listener becomes 0 although the
        // test still listens to the decision.
        QCOMPARE(fixture.document->listeners, 0);
        QCOMPARE(fixture.decision().isEnable, false);
        QCOMPARE(fixture.decision().isRequired, false);
    }

    void theSubscriptionEndsWithTheLastListener() {
        Fixture fixture;
        {
            const Subscription following = fixture.container.listen(checkUpdateAppProvider, [](const auto&) {});
            QCOMPARE(fixture.document->listeners, 1);
        }
        // Polled, because the release may come only once the event loop runs, after the scope has
        // closed.
        QTRY_COMPARE(fixture.document->listeners, 0);

        const Subscription again = fixture.container.listen(checkUpdateAppProvider, [](const auto&) {});
        QCOMPARE(fixture.document->listeners, 1);
    }

private:
    zanthor::test::TemporarySettings m_settings;
};

ZANTHOR_TEST(AppUpdateProviderTest)
#include "tst_app_update_provider.moc"
