/*
 * Drives the Windows update page from the offer of a release to the start of its installer and
 * checks what the page shows, downloads, verifies and opens. Each test builds its own fixture,
 * sets the document, routes and outcomes it wants, and then calls open(), since the page makes its
 * first check from there. A download goes from the fake server into a temporary folder, then to
 * the signature callback and the opener, which log their calls. The page works through the event
 * loop, so the tests wait for a widget or message before they read those logs.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/services/app_update_provider.h"
#include "core/services/firebase_use.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/kit/server_config_widgets.h"
#include "ui/pages/update_app/update_app_windows_notifier.h"
#include "ui/pages/update_app/update_app_windows_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace std::chrono_literals;

// Makes the enum usable as a QTest column type in installerHandOver_data. The macro has to stand
// outside any namespace, hence its place before the anonymous one.
Q_DECLARE_METATYPE(InstallerSignature)

namespace {

// The length is given because the fourth byte is zero, where a constructor without a length would
// stop. The 20 counted bytes end just before the trailing space, and 64 repeats make a body of
// 1280 bytes.
const QByteArray kInstaller = QByteArray("MZ\x90\x00 installer bytes ", 20).repeated(64);

// The Firestore update document as the test publishes it.
struct FakeDocument : AppUpdateDocument {
    // No value stands for a document that does not exist.
    std::optional<Json> fields;

    // Answers once, before it returns, with the fields as they are at that moment. A later change
    // of fields reaches no listener, so a test sets them before open(). The error callback is
    // never called, and the returned subscription is empty.
    Subscription listen(std::function<void(const std::optional<Json>&)> onSnapshot,
                        std::function<void(std::exception_ptr)>) override {
        onSnapshot(fields);
        return {};
    }
};

// Leaves out "active", "only" and "is_required". Tests that use the result unchanged still expect
// an offer, so a missing key must neither hold the release back nor make it required.
Json release(const QString& version, qint64 versionCode, const QString& link) {
    return Json{{"version", version.toStdString()},
                {"note", "Sửa lỗi in hoá đơn"},
                {"windows_link", link.toStdString()},
                {"time_release", "2026-12-01T09:00:00"},
                {"version_code", versionCode}};
}

// The update page over a plain page, with both sources, the downloads and the system's opener under the
// test's control.
struct UpdatePageFixture {
    // Plain http is allowed by default because the fake server's own links use it; with https
    // alone they are refused, as downloadFailures shows.
    explicit UpdatePageFixture(bool useFirebase = true,
                               QStringList schemes = {QStringLiteral("https"), QStringLiteral("http")})
        : m_useFirebase(useFirebase), m_schemes(std::move(schemes)) {
        settings.reopen();
        backend.route("GET", QStringLiteral("/downloads/setup.exe"),
                      zanthor::test::FakeReply{.body = kInstaller, .contentType = "application/octet-stream"});
    }
    // Builds the window from the overrides and returns once the update page is on top. The result
    // of the update check may come later, so callers still wait for the widget they expect.
    void open() {
        window = std::make_unique<zanthor::test::WindowFixture>(overrides());
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        page = new UpdateAppWindowsPage(window->container());
        auto pushing = push(window->navigator(), page);
        QTRY_VERIFY(window->top() == page);
    }

    // The lambdas hold a pointer to this fixture, so it must stay in place while the window lives.
    // The schemes and stallTimeout are copied when the services are built, whereas signature and
    // openSucceeds are read at each call.
    std::vector<ProviderOverride> overrides() {
        auto list = zanthor::test::vietnameseDeviceOverrides();
        DeploymentSettings deployment;
        deployment.staticJsonHost = backend.baseUrl();
        list.push_back(zanthor::test::deploymentOverride(deployment));
        list.push_back(override(useFirebaseProvider, [this](Ref&) { return m_useFirebase; }));
        // The cast gives the provider the interface type, while the fixture keeps the concrete
        // pointer to the same object and can set its fields.
        list.push_back(override(appUpdateDocumentProvider,
                                [this](Ref&) { return std::static_pointer_cast<AppUpdateDocument>(document); }));
        list.push_back(override(updateAppServicesProvider, [this](Ref&) {
            UpdateAppServices services;
            services.tempFolder = temp.path();
            services.downloadSchemes = m_schemes;
            services.stallTimeout = stallTimeout;
            // No signature is examined here: the path is logged and the preset verdict returned,
            // so every verdict can be tested with the same bytes.
            services.verifyInstaller = [this](const QString& path) {
                verified << path;
                return signature;
            };
            // Logs the address before it answers, so a refused opening is in the list too.
            services.openUrl = [this](const QUrl& url) {
                opened << url;
                return openSucceeds;
            };
            return services;
        }));
        // The browser link has a log of its own, which keeps it apart from the installer or folder
        // handed to services.openUrl.
        list.push_back(override(urlLauncherProvider, [this](Ref&) {
            return UrlLauncher([this](const QUrl& url) {
                browsed << url;
                return true;
            });
        }));
        return list;
    }

    // Searches below the page only, not in dialogs, and gives null when no child has the name and
    // type. That makes it usable as the condition of a QTRY_VERIFY.
    template <typename T = QWidget>
    T* find(const QString& name) const {
        return page->findChild<T*>(name);
    }
    QDialog* topDialog() const { return window->topDialog(); }
    // Gives an empty string while no message dialog is open, so a test can poll it until the text
    // appears.
    QString messageShown() const {
        auto* label = window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"));
        return label ? label->text() : QString();
    }
    // The page as a user sees it.
    void shot(const QString& name) const {
        // Lets waiting layout and paint events run first, so the picture shows the current state.
        QCoreApplication::processEvents();
        zanthor::test::saveScreenshot(window->window(), name);
    }
    // Needs the offer on screen: the tests wait for bodyUpdate first, since find() gives null for
    // a button that does not exist yet.
    void download() { find<QAbstractButton>(QStringLiteral("updateNowButton"))->click(); }

    zanthor::test::TemporarySettings settings;
    zanthor::test::FakeBackend backend;
    QTemporaryDir temp;
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
    // The product's limit, so that a slow machine never passes for a stalled download.
    std::chrono::milliseconds stallTimeout = UpdateAppServices{}.stallTimeout;
    // The verdict the signature callback gives; it counts at the moment the check runs, not when
    // the page opens.
    InstallerSignature signature = InstallerSignature::verified;
    bool openSucceeds = true;
    // Paths passed to the signature check, in call order. An empty list after a failed download
    // shows that the file never got that far.
    QStringList verified;
    QList<QUrl> opened;
    QList<QUrl> browsed;
    // Declared after the backend, the folder, the document and the logs, so that it is destroyed
    // before them: the lambdas in its container refer to those members.
    std::unique_ptr<zanthor::test::WindowFixture> window;
    // Null until open() sets it; find() and download() go through it and so need an opened page.
    UpdateAppWindowsPage* page = nullptr;

private:
    bool m_useFirebase;
    QStringList m_schemes;
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the ending _data. Every
// run builds a fresh fixture, so no downloads, logs or settings pass from one row to the next.
class UpdateAppWindowsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offeredOnlyWhenTheReleaseIsForThisWindowsDevice_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("versionCode");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<qint64>>("only");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("offered");
        const QString link = QStringLiteral("https://zanthor.vn/ZPOS.exe");
        // An empty list limits the release to nobody in particular, so every restaurant gets it.
        const QList<qint64> everyone;
        QTest::newRow("newer release") << "V3.1.0" << qint64(90) << true << everyone << link << true;
        // Build number 95 would pass, so it is the equal version text alone that holds this
        // release back.
        QTest::newRow("same version text") << appConfig().version << qint64(95) << true << everyone << link << false;
        // Together with the first row this fixes the boundary: 90 is offered, 89 is not.
        QTest::newRow("build number not above 89") << "V3.1.0" << qint64(89) << true << everyone << link << false;
        QTest::newRow("inactive") << "V3.1.0" << qint64(90) << false << everyone << link << false;
        QTest::newRow("limited to other restaurants")
            << "V3.1.0" << qint64(90) << true << QList<qint64>{3, 4} << link << false;
        QTest::newRow("limited to this restaurant")
            << "V3.1.0" << qint64(90) << true << QList<qint64>{3, 7} << link << true;
        QTest::newRow("no Windows installer") << "V3.1.0" << qint64(90) << true << everyone << QString() << false;
    }
    void offeredOnlyWhenTheReleaseIsForThisWindowsDevice() {
        QFETCH(QString, version);
        QFETCH(qint64, versionCode);
        QFETCH(bool, active);
        QFETCH(QList<qint64>, only);
        QFETCH(QString, link);
        QFETCH(bool, offered);
        UpdatePageFixture fixture;
        // The id that the "only" lists are matched against: {3, 7} contains 7 and is offered, {3,
        // 4} does not and is held back.
        fixture.settings.store(QStringLiteral("keep_restaurant_id"), qint64(7));
        Json fields = release(version, versionCode, link);
        fields["active"] = active;
        // The key is set even for an unlimited release, so those rows test an empty array rather
        // than a missing key.
        fields["only"] = Json::array();
        for (qint64 id : only)
            fields["only"].push_back(id);
        fixture.document->fields = fields;
        fixture.open();
        // Names are matched exactly, so "Lateset" has to be spelled as the page spells it.
        const QString shown = offered ? QStringLiteral("bodyUpdate") : QStringLiteral("updateAppVersionIsLateset");
        QTRY_VERIFY(fixture.find(shown));
        QCOMPARE(fixture.find(QStringLiteral("updateRequiredNotice")), nullptr);
    }

    void requiredReleaseSaysSo() {
        UpdatePageFixture fixture;
        Json fields = release(QStringLiteral("V3.1.0"), 90, QStringLiteral("https://zanthor.vn/ZPOS.exe"));
        fields["is_required"] = true;
        fixture.document->fields = fields;
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("updateRequiredNotice")));
        fixture.shot(QStringLiteral("page_update_app_required"));
    }

    void noDocumentMeansLatest() {
        UpdatePageFixture fixture;
        // The document's fields were left unset, so listen() reports that there is no document.
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("updateAppVersionIsLateset")));
        QCOMPARE(fixture.find<QLabel>(QStringLiteral("updateAppCurrentVersion"))->text(), appConfig().version);
        fixture.shot(QStringLiteral("page_update_app_latest"));
    }

    // Without Firebase the page opens on the backup server; the main server then reports it cannot serve.
    void firebaseOffOpensOnTheBackupServer() {
        UpdatePageFixture fixture(false);
        // Routed before open(), because the page asks the backup server as soon as it opens.
        fixture.backend.routeJson(
            "GET", QStringLiteral("/api/lateset_version.json"),
            QByteArray::fromStdString(release(QStringLiteral("V3.1.0"), 91,
                                              fixture.backend.baseUrl() + QStringLiteral("/downloads/setup.exe"))
                                          .dump()));
        fixture.open();
        auto* combo = fixture.page->findChild<QComboBox*>();
        // The combo box lists the servers in the order of the enum, so an index can be compared
        // with an enum value.
        QTRY_COMPARE(combo->currentIndex(), enumIndex(ConfigServerRestaurantData::zanthorWeb));
        QTRY_VERIFY(fixture.find(QStringLiteral("bodyUpdate")));
        // The notice names the download site of the deployment.
        QVERIFY(
            fixture.find<QLabel>(QStringLiteral("updateServerNotice"))->text().contains(QStringLiteral(">127.0.0.1<")));
        fixture.shot(QStringLiteral("page_update_app_new_release"));

        combo->setCurrentIndex(enumIndex(ConfigServerRestaurantData::firebase));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it itself.
        Q_EMIT combo->activated(combo->currentIndex());
        QTRY_VERIFY(fixture.find(QStringLiteral("updateAppCheckError")));
        QCOMPARE(fixture.find<QLabel>(QStringLiteral("updateAppCheckErrorText"))->text(),
                 AppUpdateNotifier::kFirebaseOffText);
        fixture.shot(QStringLiteral("page_update_app_source_error"));
    }

    // The retry of the error panel reads the chosen source again.
    void retryReloadsTheBackupServer() {
        UpdatePageFixture fixture(false);
        const QString path = QStringLiteral("/api/lateset_version.json");
        // With Firebase off the page opens on the backup server, and this status makes its first
        // check fail.
        fixture.backend.route("GET", path, zanthor::test::FakeReply{.status = 500, .body = "{}"});
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("updateAppCheckError")));
        fixture.backend.routeJson(
            "GET", path,
            QByteArray::fromStdString(
                release(QStringLiteral("V3.1.0"), 91, QStringLiteral("https://zanthor.vn/a.exe")).dump()));
        fixture.find<QAbstractButton>(QStringLiteral("appErrorSimpleRetry"))->click();
        QTRY_VERIFY(fixture.find(QStringLiteral("bodyUpdate")));
        // One request from opening the page and one from the button; a third would mean that the
        // page also retries by itself.
        QCOMPARE(fixture.backend.requestsTo(path).size(), 2);
    }

    void downloadFailures_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("httpAllowed");
        QTest::addColumn<QString>("message");
        // False where the link must be refused before any request is made.
        QTest::addColumn<bool>("reachesServer");
        QTest::newRow("plain http refused")
            << "V3.1.0"
            << "/downloads/setup.exe" << false << S::current().updateLinkNotSecure() << false;
        QTest::newRow("not found") << "V3.1.0"
                                   << "/downloads/missing.exe" << true << AppException::fromStatusCode(404).messageError
                                   << true;
        QTest::newRow("stalled") << "V3.1.0"
                                 << "/downloads/stalled.exe" << true << S::current().updateDownloadStalled() << true;
    }
    void downloadFailures() {
        QFETCH(QString, version);
        QFETCH(QString, path);
        QFETCH(bool, httpAllowed);
        QFETCH(QString, message);
        QFETCH(bool, reachesServer);
        UpdatePageFixture fixture(true, httpAllowed ? QStringList{QStringLiteral("https"), QStringLiteral("http")}
                                                    : QStringList{QStringLiteral("https")});
        fixture.backend.route(
            "GET", QStringLiteral("/downloads/missing.exe"),
            zanthor::test::FakeReply{.status = 404, .body = "Not Found", .contentType = "text/plain"});
        // The answer is held back for ten minutes, far beyond the 300 ms limit set below, so the
        // stall limit ends the wait.
        fixture.backend.route("GET", QStringLiteral("/downloads/stalled.exe"),
                              zanthor::test::FakeReply{.body = kInstaller, .delayMs = 600000});
        // Has to happen before open(), since the services copy the limit when they are built. The
        // other rows keep the normal limit.
        if (path.endsWith(QStringLiteral("/stalled.exe")))
            fixture.stallTimeout = 300ms;
        fixture.document->fields = release(version, 90, fixture.backend.baseUrl() + path);
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("bodyUpdate")));
        fixture.download();
        QTRY_COMPARE(fixture.messageShown(), message);
        // Exactly one request also shows that a failed download is not repeated silently.
        QCOMPARE(fixture.backend.requestsTo(path).size(), reachesServer ? 1 : 0);
        QVERIFY(fixture.verified.isEmpty());
        QVERIFY(fixture.opened.isEmpty());
        // The three levels are the plain page, the update page and the message dialog.
        QCOMPARE(fixture.window->navigator()->depth(), 3);

        // The message closes onto the page, whose update button is offered again.
        fixture.window->click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(fixture.window->navigator()->depth(), 2);
        QVERIFY(fixture.find(QStringLiteral("updateNowButton"))->isVisible());
    }

    // Only a verified installer is started. A rejected signer or a missing publisher opens
    // nothing, and where no check exists the folder is opened, which leaves the start to the user.
    void installerHandOver_data() {
        QTest::addColumn<InstallerSignature>("signature");
        QTest::addColumn<bool>("openSucceeds");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opensInstaller");
        QTest::addColumn<bool>("opensFolder");
        QTest::newRow("signed and started") << InstallerSignature::verified << true
                                            << QStringLiteral("Đã mở trình cài đặt, vui lòng làm theo hướng dẫn để "
                                                              "hoàn tất cập nhật")
                                            << true << false;
        // The opener is still asked once, so opensInstaller is true although the start fails.
        QTest::newRow("signed, system refuses")
            << InstallerSignature::verified << false << UpdateAppWindowsNotifier::kOpenFailedText << true << false;
        QTest::newRow("wrong signer") << InstallerSignature::rejected << true
                                      << S::current().installerSignatureRejected() << false << false;
        // The message stays empty here because the real text contains the path of the temporary
        // folder; the test looks for that path instead.
        QTest::newRow("no check on this platform")
            << InstallerSignature::unsupported << true << QString() << false << true;
        QTest::newRow("no publisher set up")
            << InstallerSignature::unconfigured << true << S::current().installerSignerMissing() << false << false;
    }
    void installerHandOver() {
        QFETCH(InstallerSignature, signature);
        QFETCH(bool, openSucceeds);
        QFETCH(QString, message);
        QFETCH(bool, opensInstaller);
        QFETCH(bool, opensFolder);
        UpdatePageFixture fixture;
        fixture.signature = signature;
        fixture.openSucceeds = openSucceeds;
        const QString folder = fixture.temp.filePath(QStringLiteral("update_app"));
        // Leaves a subfolder and an earlier installer behind, so the listing further down proves
        // that the download clears both.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/old")));
        QFile stale(folder + QStringLiteral("/ZPOS-V3.0.9.exe"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Closed before the download starts, as Windows normally refuses to delete a file that is
        // still open.
        stale.close();
        fixture.document->fields =
            release(QStringLiteral("V3.1.0"), 90, fixture.backend.baseUrl() + QStringLiteral("/downloads/setup.exe"));
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("bodyUpdate")));
        fixture.download();
        // The checks below do not wait, so they rely on the message coming after the file is
        // written and handed over.
        QTRY_VERIFY(!fixture.messageShown().isEmpty());

        // The name comes from the version, not from the link, which ends in setup.exe.
        const QString installer = folder + QStringLiteral("/ZPOS-V3.1.0.exe");
        // AllEntries lists folders as well, so neither the old subfolder nor a partial download
        // may remain.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ZPOS-V3.1.0.exe"});
        QFile written(installer);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), kInstaller);
        // One check, made on the path under which the file finally lies.
        QCOMPARE(fixture.verified, QStringList{QFileInfo(installer).absoluteFilePath()});
        // Stays empty for a rejected or unconfigured signature, which then demands that nothing
        // was opened.
        QList<QUrl> expectedOpened;
        if (opensInstaller)
            expectedOpened << QUrl::fromLocalFile(QFileInfo(installer).absoluteFilePath());
        if (opensFolder)
            expectedOpened << QUrl::fromLocalFile(folder);
        QCOMPARE(fixture.opened, expectedOpened);
        // The message shows the path with the platform's separators, so the expected path is
        // converted before the search.
        if (opensFolder)
            QVERIFY(fixture.messageShown().contains(QDir::toNativeSeparators(QFileInfo(installer).absoluteFilePath())));
        else
            QCOMPARE(fixture.messageShown(), message);
        if (signature == InstallerSignature::unsupported)
            fixture.window->saveShot(QStringLiteral("page_update_app_installer_in_folder"));
        QCOMPARE(fixture.window->navigator()->depth(), 3);
    }

    // A version that could not stand in a file name as it is gives a safe name inside the update folder; the
    // download and the hand-over go on.
    void unsafeVersionsGiveSafeFileNames_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("blank") << "V3.1 0"
                               << "ZPOS-V3.1_0.exe";
        QTest::newRow("line break") << "V3.1\n0"
                                    << "ZPOS-V3.1_0.exe";
        // Each slash becomes an underscore while the dots stay: "../../evil" gives ".._.._evil",
        // which without separators is a plain name.
        QTest::newRow("other folders") << "../../evil"
                                       << "ZPOS-.._.._evil.exe";
        // One underscore replaces each character, here the accented letter and the space, so "Bản
        // 3" gives "B_n_3".
        QTest::newRow("Vietnamese letters") << "Bản 3"
                                            << "ZPOS-B_n_3.exe";
    }
    void unsafeVersionsGiveSafeFileNames() {
        QFETCH(QString, version);
        QFETCH(QString, fileName);
        UpdatePageFixture fixture;
        fixture.signature = InstallerSignature::verified;
        fixture.document->fields =
            release(version, 90, fixture.backend.baseUrl() + QStringLiteral("/downloads/setup.exe"));
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("bodyUpdate")));
        fixture.download();
        QTRY_VERIFY(!fixture.messageShown().isEmpty());

        const QString folder = fixture.temp.filePath(QStringLiteral("update_app"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{fileName});
        // The temporary folder may hold nothing besides update_app, so a file written one level
        // too high would show here.
        QCOMPARE(QDir(fixture.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("update_app")});
        const QString installer = QFileInfo(folder + QLatin1Char('/') + fileName).absoluteFilePath();
        QCOMPARE(fixture.verified, QStringList{installer});
        QCOMPARE(fixture.opened, QList<QUrl>{QUrl::fromLocalFile(installer)});
    }

    void browserLinkOnlyForWebAddresses_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://zanthor.vn/ZPOS-V3.1.0.exe" << true;
        // The release is still offered with such a link; it is the browser button that must refuse
        // to open it.
        QTest::newRow("local program") << "file:///C:/Windows/System32/calc.exe" << false;
    }
    void browserLinkOnlyForWebAddresses() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        UpdatePageFixture fixture;
        fixture.document->fields = release(QStringLiteral("V3.1.0"), 90, link);
        fixture.open();
        QTRY_VERIFY(fixture.find(QStringLiteral("bodyUpdate")));
        fixture.find<QAbstractButton>(QStringLiteral("updateBrowserButton"))->click();
        // Read right after the click without waiting, so the launch has to happen within the click
        // itself.
        QCOMPARE(fixture.browsed, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
        // Searched from the window because find() sees only the page's children. A refused link
        // must show the snack bar, an opened one must not.
        QCOMPARE(bool(fixture.window->window()->findChild<QWidget*>(QStringLiteral("doneSnackBar"))), !opened);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
ZANTHOR_GUI_TEST(UpdateAppWindowsPageTest)
#include "tst_update_app_windows_page.moc"
