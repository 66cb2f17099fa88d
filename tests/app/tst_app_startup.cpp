/*
 * Runs AppStartup over fake services and checks the order of its steps, which failures it survives
 * and what its result says. FakeServices builds a StartupServices whose callbacks write into one
 * journal, runStartup carries it to its end, and the tests compare the journal, the captured
 * warnings or the StartupResult with a table row. Two tests do without the fakes:
 * displayMetricsOfAScreen calls the static size functions directly, and realStartupOverAFreshStore
 * runs the platform services over a temporary settings file, reached through the static
 * LocalStorage calls.
 */
#include "support/async_test_helpers.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include "app/app_startup.h"
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "core/storages/stored_login_context.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <stdexcept>

// The smallDeviceRule table holds this type in a column, and QtTest looks column types up by their
// meta type. The macro has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DisplayMetrics)

namespace {

// Every start-up step as a fake that writes its name into the journal and fails when asked to.
struct FakeServices {
    // Filled in call order. A step is entered before it fails, so a failing step still shows up
    // here.
    QStringList journal;
    // Compared as whole strings with the name given to step(), so the notification step must be
    // listed as "notifications:Zanthor Pos". The token and firebaseStatus callbacks do not go
    // through step() and ignore this list.
    QStringList failing;
    bool firebaseStatus = true;
    DisplayMetrics metrics{1920, 1080, 96, 96};

    // A QCoro task starts running at the call, so the name is in the journal before anyone awaits
    // the task. The exception is kept in the task and comes out at the await.
    QCoro::Task<void> step(QString name) {
        journal << name;
        if (failing.contains(name))
            throw std::runtime_error(name.toStdString() + " failed");
        // This keyword makes the function a coroutine; without it the failure would not travel
        // inside a task.
        co_return;
    }

    // The callbacks keep a pointer to this object, so it must stay in place until start-up has
    // ended. The tests hold it on the stack while runStartup waits.
    StartupServices services() {
        StartupServices s;
        s.initializeStorage = [this] {
            return step(QStringLiteral("storage"));
        };
        // The flag changes the entry, so a start-up that passed false would write "token" and no
        // longer match kAllSteps.
        s.initTokenAndTypeOrder = [this](bool refresh) {
            journal << (refresh ? QStringLiteral("token+refresh") : QStringLiteral("token"));
        };
        s.initializeDeviceConfig = [this] {
            return step(QStringLiteral("deviceConfig"));
        };
        s.firebaseStatus = [this] {
            journal << QStringLiteral("firebaseStatus");
            return firebaseStatus;
        };
        s.openNotificationBox = [this] {
            return step(QStringLiteral("box"));
        };
        s.initializeFirebase = [this](const FirebaseOptions&) {
            return step(QStringLiteral("firebase"));
        };
        // A coroutine lambda reads its captures from the lambda object, not from the coroutine
        // frame: the stored callback must live until the task has ended.
        s.displayMetrics = [this]() -> QCoro::Task<DisplayMetrics> {
            auto stepping = step(QStringLiteral("metrics"));
            // A "metrics" entry in `failing` throws here, before the numbers are handed out.
            co_await std::move(stepping);
            co_return metrics;
        };
        // The application name becomes part of the entry, so comparing journals also checks the
        // name that start-up passes.
        s.setupNotifications = [this](const QString& appName, DesktopNotifications::ShortcutPolicy) {
            return step(QStringLiteral("notifications:") + appName);
        };
        s.requestPermission = [this](Permissions::Permission permission) {
            switch (permission) {
            case Permissions::Permission::requestInstallPackages:
                return step(QStringLiteral("installPackages"));
            case Permissions::Permission::locationWhenInUse:
                return step(QStringLiteral("location"));
            case Permissions::Permission::camera:
                return step(QStringLiteral("camera"));
            }
            // Reached by a permission outside the three cases; "?" is in no expected list, so the
            // journal comparison then fails.
            return step(QStringLiteral("?"));
        };
        return s;
    }
};

// The eleven entries of a start-up in which each step is reached. Because failing steps are
// entered too, the same list is expected when, say, "box" fails and start-up carries on.
const QStringList kAllSteps{QStringLiteral("storage"),
                            QStringLiteral("token+refresh"),
                            QStringLiteral("deviceConfig"),
                            QStringLiteral("firebaseStatus"),
                            QStringLiteral("box"),
                            QStringLiteral("firebase"),
                            QStringLiteral("metrics"),
                            QStringLiteral("notifications:Zanthor Pos"),
                            QStringLiteral("installPackages"),
                            QStringLiteral("location"),
                            QStringLiteral("camera")};

// Works on its own copy of `steps`, so kAllSteps stays whole. Names that are not in the list are
// ignored; leaving out "location" and "camera" turns eleven entries into nine.
QStringList without(QStringList steps, const QStringList& left) {
    for (const QString& step : left)
        steps.removeAll(step);
    return steps;
}

// Runs start-up to its end; rethrows its failure.
StartupResult runStartup(StartupServices services) {
    AppStartup startup(std::move(services));
    // A failed start-up leaves the function here by exception, so the result is read after a
    // completed run.
    zanthor::test::wait(startup.initializeApp());
    return startup.result();
}

} // namespace

class AppStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsRunInOrderAndGuardedFailuresAreSwallowed_data() {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all succeed") << QStringList() << kAllSteps;
        // Each of these fails alone and the full journal is still expected: the failure must not
        // skip any step after it.
        for (const char* step : {"box", "firebase", "metrics", "notifications:Zanthor Pos", "camera"})
            QTest::newRow(step) << QStringList{QString::fromLatin1(step)} << kAllSteps;
        // The permission requests form one chain that the first failure cuts: location and camera
        // are not asked for after installPackages has failed.
        QTest::newRow("install packages stops the later requests")
            << QStringList{QStringLiteral("installPackages")}
            << without(kAllSteps, {QStringLiteral("location"), QStringLiteral("camera")});
        QTest::newRow("location stops the camera request")
            << QStringList{QStringLiteral("location")} << without(kAllSteps, {QStringLiteral("camera")});
        // Five failures in one run. Location and camera are missing from the failing list because
        // the failed installPackages request already keeps them from being reached.
        QTest::newRow("every guarded step")
            << QStringList{QStringLiteral("box"), QStringLiteral("firebase"), QStringLiteral("metrics"),
                           QStringLiteral("notifications:Zanthor Pos"), QStringLiteral("installPackages")}
            << without(kAllSteps, {QStringLiteral("location"), QStringLiteral("camera")});
    }
    void stepsRunInOrderAndGuardedFailuresAreSwallowed() {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, expected);
        FakeServices fake;
        fake.failing = failing;

        // An exception leaving this call would fail the test, so getting past it shows that the
        // failure was swallowed.
        runStartup(fake.services());

        QCOMPARE(fake.journal, expected);
    }

    void guardedFailuresAreLogged_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("logged");
        QTest::newRow("box") << QStringLiteral("box") << QStringLiteral("The notification box is not open: box failed");
        QTest::newRow("firebase") << QStringLiteral("firebase")
                                  << QStringLiteral("Firebase is not set up: firebase failed");
        QTest::newRow("metrics") << QStringLiteral("metrics")
                                 << QStringLiteral("The display size is unknown: metrics failed");
        QTest::newRow("notifications") << QStringLiteral("notifications:Zanthor Pos")
                                       << QStringLiteral(
                                              "Desktop notifications are not set up: notifications:Zanthor Pos failed");
        // The word "location" in the expected text comes from the exception that step() builds;
        // the part before the colon does not name the permission.
        QTest::newRow("permission") << QStringLiteral("location")
                                    << QStringLiteral("A permission request failed: location failed");
    }
    void guardedFailuresAreLogged() {
        QFETCH(QString, failing);
        QFETCH(QString, logged);
        FakeServices fake;
        fake.failing = {failing};
        // Has to exist before start-up runs, or the warning would be missed.
        zanthor::test::LogCapture log;

        runStartup(fake.services());

        // Comparing whole lists also rejects a second warning in this category.
        QCOMPARE(log.warnings(QStringLiteral("zanthor.app")), QStringList{logged});
    }

    void firebaseStatusDecidesTheFirebaseStep_data() {
        QTest::addColumn<bool>("status");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void firebaseStatusDecidesTheFirebaseStep() {
        QFETCH(bool, status);
        FakeServices fake;
        fake.firebaseStatus = status;

        const StartupResult result = runStartup(fake.services());

        QCOMPARE(result.useFirebase, status);
        // Looks for a whole entry, so the "firebaseStatus" entry, present in both rows, does not
        // count as "firebase".
        QCOMPARE(fake.journal.contains(QStringLiteral("firebase")), status);
    }

    void unguardedFailuresEndStartUp_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("settings store") << QStringLiteral("storage") << QStringList{QStringLiteral("storage")};
        // "deviceConfig" has index 2, so this takes the first three entries: storage,
        // token+refresh and the failing step itself.
        QTest::newRow("device configuration")
            << QStringLiteral("deviceConfig")
            << kAllSteps.mid(0, kAllSteps.indexOf(QStringLiteral("deviceConfig")) + 1);
    }
    void unguardedFailuresEndStartUp() {
        QFETCH(QString, failing);
        QFETCH(QStringList, expected);
        FakeServices fake;
        fake.failing = {failing};

        // The original exception type must come through the task and the wait. The fake lives
        // outside the call, so its journal can still be read afterwards.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runStartup(fake.services()));

        QCOMPARE(fake.journal, expected);
    }

    void smallDeviceRule_data() {
        QTest::addColumn<DisplayMetrics>("metrics");
        QTest::addColumn<bool>("metricsFail");
        QTest::addColumn<bool>("small");
        // 1280 / 189 = 6.77 and 800 / 189 = 4.23 inches give a diagonal of 7.99, which is below
        // the limit of 9.2.
        QTest::newRow("8 inch tablet") << DisplayMetrics{1280, 800, 189, 189} << false << true;
        // With a height of 0 the diagonal equals the width: 920 / 100 = 9.2. The limit itself is
        // not small, while 9.19 in the next row is.
        QTest::newRow("exactly 9.2 inches") << DisplayMetrics{920, 0, 100, 100} << false << false;
        QTest::newRow("just under 9.2") << DisplayMetrics{919, 0, 100, 100} << false << true;
        QTest::newRow("24 inch monitor") << DisplayMetrics{1920, 1080, 92, 92} << false << false;
        // 0 / 0 gives NaN, and a "less than" with NaN is false, so the device is not taken for a
        // small one.
        QTest::newRow("no size: not a number") << DisplayMetrics{0, 0, 0, 0} << false << false;
        // The metrics step throws here, so the empty metrics are not used; start-up falls back to
        // 8 inches, which counts as small.
        QTest::newRow("metrics unreadable: 8 inches") << DisplayMetrics{} << true << true;
    }
    void smallDeviceRule() {
        QFETCH(DisplayMetrics, metrics);
        QFETCH(bool, metricsFail);
        QFETCH(bool, small);
        FakeServices fake;
        fake.metrics = metrics;
        if (metricsFail)
            fake.failing = {QStringLiteral("metrics")};
        const StartupResult result = runStartup(fake.services());

        QCOMPARE(result.isSmallDevice, small);
    }

    // An 8-inch 16:10 tablet of 1920 x 1200 pixels, 172.3 x 107.7 mm, counts as 8 inches at every scale.
    void displayMetricsOfAScreen_data() {
        QTest::addColumn<QSizeF>("logicalSize");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSizeF>("physicalMm");
        QTest::addColumn<double>("inches");
        // The diagonal is sqrt(172.31² + 107.70²) = 203.2 mm, and 203.2 / 25.4 = 8.0 inches.
        const QSizeF tablet(172.31, 107.70);
        QTest::newRow("scale 1") << QSizeF(1920, 1200) << 1.0 << tablet << 8.0;
        // 1280 x 1.5 = 1920 and 800 x 1.5 = 1200: the same pixels as at scale 1, so the size in
        // inches must not change.
        QTest::newRow("scale 1.5") << QSizeF(1280, 800) << 1.5 << tablet << 8.0;
        QTest::newRow("scale 2") << QSizeF(960, 600) << 2.0 << tablet << 8.0;
        // The diagonal is 609.7 mm, or 24.004 inches, which the tolerance of 0.01 used below still
        // accepts.
        QTest::newRow("24 inch monitor at 1.25") << QSizeF(1536, 864) << 1.25 << QSizeF(531.4, 298.9) << 24.0;
        // The negative number marks a row that expects no metrics at all.
        QTest::newRow("physical size unknown") << QSizeF(1920, 1200) << 1.0 << QSizeF(0, 0) << -1.0;
    }
    void displayMetricsOfAScreen() {
        QFETCH(QSizeF, logicalSize);
        QFETCH(double, ratio);
        QFETCH(QSizeF, physicalMm);
        QFETCH(double, inches);

        const std::optional<DisplayMetrics> metrics = AppStartup::displayMetricsOf(logicalSize, ratio, physicalMm);

        if (inches < 0) {
            QCOMPARE(metrics.has_value(), false);
            return;
        }
        QVERIFY(metrics);
        // Pixels are physical ones, the logical width times the ratio: 960 x 2 = 1920.
        QCOMPARE(metrics->widthPixels, logicalSize.width() * ratio);
        QVERIFY2(std::abs(AppStartup::diagonalInches(*metrics) - inches) < 0.01,
                 qPrintable(QString::number(AppStartup::diagonalInches(*metrics))));
    }

    // The real steps over a fresh settings file: the order type goes back to 2, and the calls carry the
    // device id made by start-up.
    void realStartupOverAFreshStore() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.sqlite3"));
        auto secrets = std::make_shared<MemorySecretStore>();
        // Opens the store ahead of start-up so that an order type of 1 can be saved; otherwise
        // finding 2 afterwards would not show that start-up had reset it.
        QCoro::waitFor(LocalStorage::initialize(file, secrets));
        LocalStorage::setTypeOrderWaiter(1);

        StartupServices services = StartupServices::platform(DeploymentSettings());
        // Opens the same file with the same secret store as above, so start-up meets the saved 1.
        // The other steps stay those of the platform.
        services.initializeStorage = [file, secrets] {
            return LocalStorage::initialize(file, secrets);
        };
        const StartupResult result = runStartup(services);

        QCOMPARE(LocalStorage::getTypeOrderWaiter(), 2);
        const LoginContext context = StoredLoginContext()();
        QCOMPARE(context.typeOrder, 2);
        QCOMPARE(context.deviceId, LocalStorage::getMakeDeviceId());
        QCOMPARE(LocalStorage::getMakeDeviceId().size(), 36);
        QVERIFY(LocalStorage::getFirebaseStatus());
        QVERIFY(result.useFirebase);
    }
};

ZANTHOR_GUI_TEST(AppStartupTest)
#include "tst_app_startup.moc"
