/*
 * Tests the root window MyApp and the launch that puts it on screen. RootView shows a window over
 * its own provider container, and the tests change the palette, the language or the size and read
 * the effect from grabbed pixels, label texts and ScreenUtil. The launch tests call launchApp with
 * platform services whose storage step is replaced, so that they can make it fail, point it at a
 * temporary file or hold it back. Palette, screen measures and settings are reached through static
 * calls and so outlast a single test, which is why tests set the palette they rely on.
 */
#include "support/screenshot.h"
#include "support/test_registry.h"

#include "app/app_launcher.h"
#include "app/my_app.h"
#include "app/start_routes.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/platform/wifi_info.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login_context.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"

#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace {

// The start page asks for the Wi-Fi and opens the realtime connection: neither the machine's nmcli nor a
// Redis server takes part here.
std::vector<ProviderOverride> withoutWifiAndRealtime(std::vector<ProviderOverride> overrides = {}) {
    // Added after the caller's own overrides, in the function's own copy of the list.
    overrides.push_back(
        override(wifiInfoProvider, [](Ref&) { return std::shared_ptr<WifiInfo>(std::make_shared<FakeWifiInfo>()); }));
    // Hands out a null notifier, so whatever reads this provider in these tests gets no
    // connection.
    overrides.push_back(override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); }));
    return overrides;
}

// A root view whose stored language is whatever `language` holds.
struct RootView {
    // The order of these members matters: the override reads `language` through `this`, and `app`
    // uses `container`, so the window is destroyed first and the string last. The captured pointer
    // also means that a RootView must not be copied or moved.
    QString language = QStringLiteral("vi");
    ProviderContainer container{withoutWifiAndRealtime({override(languageLocalProvider, [this](Ref&) {
        return Locale{language, std::nullopt, std::nullopt};
    })})};
    MyApp app{container};

    RootView() {
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
    }
    void switchLanguage(const QString& code) {
        language = code;
        // Changing the string tells nobody; invalidating the provider makes its override run again
        // and read the new code.
        container.invalidate(languageLocalProvider);
    }
    QColor appBarColor() {
        auto* bar = app.findChild<QWidget*>(QStringLiteral("appBar"));
        // The grab covers the whole window, so the point 4 pixels inside the bar's corner is first
        // mapped to window coordinates.
        return app.grab().toImage().pixelColor(bar->mapTo(&app, QPoint(4, 4)));
    }
};

// The root view on screen, if any.
MyApp* shownRootView() {
    // Other top-level windows fail the cast, and a root view that is hidden does not count. With
    // none visible the result is null.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* root = qobject_cast<MyApp*>(widget); root && root->isVisible())
            return root;
    }
    return nullptr;
}

// Opens the settings once `release` has finished.
QCoro::Task<void> initializedOnceReleased(QString file, std::shared_ptr<SecretStore> secrets, QFuture<void> release) {
    // Suspends until the test finishes its promise; LocalStorage is not touched before that. The
    // parameters are taken by value because the coroutine outlives the call that started it.
    co_await release;
    auto opening = LocalStorage::initialize(file, secrets);
    co_await std::move(opening);
}

// The themed controls a page is made of, to look at.
QWidget* controlsSample() {
    // Has no parent, so the caller decides where it goes; the controls are its children and are
    // deleted with it.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* bar = new QWidget(page);
    bar->setProperty("role", QStringLiteral("appBar"));
    // Asks Qt to paint this plain widget with a styled background.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* barRow = new QHBoxLayout(bar);
    auto* title = new QLabel(QStringLiteral("Thanh toán"), bar);
    title->setProperty("role", QStringLiteral("appBarTitle"));
    barRow->addWidget(title);
    column->addWidget(bar);
    auto* focused = new QLineEdit(page);
    // The name by which themedControlsAndDialog finds the field to give it the focus.
    focused->setObjectName(QStringLiteral("focusedField"));
    focused->setText(QStringLiteral("0901 234 567"));
    column->addWidget(focused);
    auto* hint = new QLineEdit(page);
    hint->setPlaceholderText(QStringLiteral("Tìm món ăn"));
    column->addWidget(hint);
    auto* chips = new QHBoxLayout;
    for (const QString& text : {QStringLiteral("Tiếng Việt"), QStringLiteral("English"), QStringLiteral("中文")}) {
        auto* chip = new QPushButton(text, page);
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setCheckable(true);
        // One chip is checked and two are not, so a single screenshot shows both states.
        chip->setChecked(text == QStringLiteral("Tiếng Việt"));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* list = new QListWidget(page);
    list->addItems({QStringLiteral("Bàn 1"), QStringLiteral("Bàn 2"), QStringLiteral("Bàn 3")});
    // Rows count from 0, so this selects "Bàn 2" and leaves an unselected row on each side.
    list->setCurrentRow(1);
    column->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* flat = new QPushButton(QStringLiteral("Huỷ"), page);
    flat->setFlat(true);
    buttons->addWidget(flat);
    buttons->addWidget(new QPushButton(QStringLiteral("Thanh toán"), page));
    column->addLayout(buttons);
    return page;
}

} // namespace

class MyAppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A route closed with its window resumes its caller through the event queue: let it finish before the next
    // test or the end of the run.
    void cleanup() { QCoreApplication::sendPostedEvents(); }

    void resolveLocale_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");
        for (const char* code : {"vi", "en", "zh", "ja"})
            QTest::newRow(code) << QString::fromLatin1(code) << QString::fromLatin1(code);
        // A code outside the four above is not an error: it gives "vi", and so does an empty one.
        QTest::newRow("French falls back") << QStringLiteral("fr") << QStringLiteral("vi");
        QTest::newRow("empty falls back") << QString() << QStringLiteral("vi");
    }
    void resolveLocale() {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        QCOMPARE(MyApp::resolveLocale(Locale{stored, std::nullopt, std::nullopt}), used);
    }

    void screenshotsOfTheShellInTwoPalettes() {
        // Set before the window is built, since another test may have left a different palette
        // behind.
        CustomStyle::updateStyle(0);
        RootView root;
        QCOMPARE(root.app.windowTitle(), QStringLiteral("Zanthor Pos"));
        // Compares addresses: the navigator must use this very container, not one of its own.
        QCOMPARE(&root.app.navigator()->container(), &root.container);
        QCOMPARE(root.appBarColor(), CustomStyle::bgAppbar);
        zanthor::test::saveScreenshot(&root.app, QStringLiteral("shell_palette_other"));

        CustomStyle::updateStyle(8);
        // The window is already open, so the new palette must reach it without rebuilding. The
        // value reads alpha FF, red 00, green 2F, blue 68.
        QCOMPARE(root.appBarColor(), QColor::fromRgba(0xFF002F68));
        zanthor::test::saveScreenshot(&root.app, QStringLiteral("shell_palette_varro"));
    }

    void themedControlsAndDialog() {
        CustomStyle::updateStyle(3);
        RootView root;
        QWidget* sample = controlsSample();
        auto pushed = push(root.app.navigator(), sample);
        auto* field = sample->findChild<QLineEdit*>(QStringLiteral("focusedField"));
        field->setFocus();
        // Focus arrives through the event loop, so this retries until the field has it; the pixel
        // below is to show the focused look.
        QTRY_VERIFY(field->hasFocus());
        QCoreApplication::processEvents();
        // Takes the middle of the field's width, 3 pixels below its top edge, in window
        // coordinates.
        QCOMPARE(root.app.grab().toImage().pixelColor(field->mapTo(&root.app, QPoint(field->width() / 2, 3))),
                 QColor::fromRgba(0xFFF5F5F5));
        zanthor::test::saveScreenshot(&root.app, QStringLiteral("theme_controls_dunesk"));

        auto* confirm = new QDialog;
        auto* column = new QVBoxLayout(confirm);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new QLabel(QStringLiteral("Xác nhận thanh toán đơn bàn 2?"), confirm));
        column->addWidget(new QPushButton(QStringLiteral("Đồng ý"), confirm));
        // Returns while the dialog is still open, which lets the test go on to photograph it.
        auto shown = showDialog(sample, confirm);
        QVERIFY(confirm->isVisible());
        zanthor::test::saveScreenshot(confirm, QStringLiteral("theme_dialog_dunesk"));
        showDoneSnackBar(sample, QStringLiteral("Thành công!"));
        // Grabs the root window with the dialog still open, as the previous picture holds the
        // dialog alone.
        zanthor::test::saveScreenshot(&root.app, QStringLiteral("theme_dialog_shade_dunesk"));
        // Leaves the dialog and the page before the root view goes out of scope.
        popToRoot(sample);
        // The palette is static, so it is put back for the tests that follow.
        CustomStyle::updateStyle(0);
    }

    void languageChangeRereadsTheTexts() {
        RootView root;
        // Looked up once and read after each switch: the texts must change in this same label, not
        // in a replacement.
        auto* status = root.app.findChild<QLabel*>(QStringLiteral("placeholderStatus"));
        QCOMPARE(root.app.localeCode(), QStringLiteral("vi"));
        QCOMPARE(status->text(), QStringLiteral("Chưa khả dụng"));

        root.switchLanguage(QStringLiteral("en"));
        QCOMPARE(root.app.localeCode(), QStringLiteral("en"));
        QCOMPARE(status->text(), QStringLiteral("Not available yet"));

        // Coming from English, an unsupported code must lead to Vietnamese rather than keep the
        // language shown before.
        root.switchLanguage(QStringLiteral("fr"));
        QCOMPARE(root.app.localeCode(), QStringLiteral("vi"));
        QCOMPARE(status->text(), QStringLiteral("Chưa khả dụng"));
    }

    void resizingRescalesTheResponsiveUnit() {
        RootView root;
        root.app.resize(500, 800);
        // The resize is handled through events, so the measures are polled instead of read at
        // once.
        QTRY_COMPARE(ScreenUtil::screenSize(), QSizeF(500, 800));
        QVERIFY(ScreenUtil::isPhone());
        root.app.resize(1280, 800);
        QTRY_VERIFY(!ScreenUtil::isPhone());
        // At 1280 x 800 the unit is not scaled: 14 stays 14.
        QCOMPARE(ScreenUtil::sp(14), 14.0);
    }

    void failedSettingsStoreShowsOneErrorWindow() {
        ProviderContainer container{withoutWifiAndRealtime()};
        StartupServices services = StartupServices::platform(DeploymentSettings());
        services.initializeStorage = []() -> QCoro::Task<void> {
            // The co_return after this is not reached, but it makes the lambda a coroutine, so the
            // exception is kept in the task and appears when launchApp awaits it.
            throw std::runtime_error("disk is read-only");
            co_return;
        };

        MyApp* root = QCoro::waitFor(launchApp(container, services));

        // A failed start-up is reported by a null window and a message box, not by an exception to
        // the caller.
        QCOMPARE(root, nullptr);
        QMessageBox* error = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("startupError") && widget->isVisible())
                error = qobject_cast<QMessageBox*>(widget);
        }
        QVERIFY(error);
        QVERIFY(error->informativeText().contains(QStringLiteral("disk is read-only")));
        QVERIFY(!qobject_cast<MyApp*>(QApplication::activeWindow()));
        // Nothing in the test owns the box; deleting it keeps it out of later searches through the
        // top-level windows.
        delete error;
    }

    void launchShowsTheRootViewAfterStartUp() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.sqlite3"));
        auto secrets = std::make_shared<MemorySecretStore>();
        ProviderContainer container{withoutWifiAndRealtime(startRouteOverrides())};
        StartupServices services = StartupServices::platform(DeploymentSettings());
        services.initializeStorage = [file, secrets] {
            return LocalStorage::initialize(file, secrets);
        };
        // Opens the store first to save "ja"; the launch then opens the same file with the same
        // secrets and must show that language.
        QCoro::waitFor(LocalStorage::initialize(file, secrets));
        LocalStorage::setLanguageLocal(QStringLiteral("ja"));

        // A QPointer turns null when the window is deleted, which the last check relies on.
        QPointer<MyApp> root = QCoro::waitFor(launchApp(container, services));

        QVERIFY(root);
        QVERIFY(root->isVisible());
        QCOMPARE(root->localeCode(), QStringLiteral("ja"));
        QCOMPARE(StoredLoginContext()().typeOrder, 2);
        root->close();
        // Closing deletes the window through the event loop. Waiting for it here means the window
        // is gone before the container it uses.
        QTRY_VERIFY(root.isNull());
    }

    // The root view is on screen before start-up opens anything; the start page follows once start-up has ended.
    void theRootViewShowsBeforeStartUp() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.sqlite3"));
        auto secrets = std::make_shared<MemorySecretStore>();
        ProviderContainer container{withoutWifiAndRealtime(startRouteOverrides())};
        auto release = std::make_shared<QPromise<void>>();
        // A promise must be started before it can be finished; from here the future counts as
        // running, and a wait on it blocks.
        release->start();
        QPointer<MyApp> shownAtStart;
        bool startedBeforeShown = false;
        StartupServices services = StartupServices::platform(DeploymentSettings());
        // Notes at the moment the storage step is called whether a root view is visible, then
        // holds the step back until the release. The notes are written through references to
        // locals, so the launch has to end within this test.
        services.initializeStorage = [&, file, secrets, release] {
            shownAtStart = shownRootView();
            startedBeforeShown = !shownAtStart;
            return initializedOnceReleased(file, secrets, release->future());
        };

        auto launching = launchApp(container, services);
        // Either note ends the wait, so a start-up that runs too early fails at the next check
        // instead of after a timeout.
        QTRY_VERIFY(shownAtStart || startedBeforeShown);
        QVERIFY(shownAtStart);
        // While start-up is held back the window has no navigator yet, hence no page either.
        QVERIFY(!shownAtStart->navigator());
        // Without this the storage step would stay suspended and the wait for the launch would not
        // return.
        release->finish();
        QPointer<MyApp> root = QCoro::waitFor(std::move(launching));

        // The launch must return the window that was already on screen, not a second one.
        QCOMPARE(root, shownAtStart);
        QVERIFY(root->navigator());
        QCOMPARE(root->navigator()->topRoute()->widget()->objectName(), QStringLiteral("bootstrapPage"));
        root->close();
        QTRY_VERIFY(root.isNull());
    }
};

ZANTHOR_GUI_TEST(MyAppTest)
#include "tst_my_app.moc"
