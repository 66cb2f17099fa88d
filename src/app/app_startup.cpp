/*
 * Runs the start-up steps one after another and collects what they find in a StartupResult.
 * platform() fills a StartupServices table with functions bound to the real storage, Firebase,
 * display, notification and permission code, and AppStartup reaches them through that table.
 * initializeApp sets the order: storage opens first, and the Firebase flag is read before the step
 * that depends on it. The private steps log a failure and let start-up go on, while an exception
 * from opening the storage or from the device configuration leaves initializeApp and skips the
 * rest.
 */
#include "app/app_startup.h"

#include "base/config/app_config.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/services/firestore_client.h"
#include "core/storages/app_helper.h"
#include "core/storages/local_storage.h"
#include "core/storages/notification_box.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <stdexcept>

StartupServices StartupServices::platform(const DeploymentSettings& deployment) {
    StartupServices services;
    services.firebaseOptions = deployment.firebase;
    // The settings file is open when this ends; the secrets are read meanwhile (LocalStorage::secretsRead).
    services.initializeStorage = []() -> QCoro::Task<void> {
        LocalStorage::open();
        co_return;
    };
    services.initTokenAndTypeOrder = [](bool refresh) {
        try {
            AppHelper::initTokenAndTypeOrder(refresh);
        } catch (...) {
            // The start goes on: the order type is stored again at the next login.
            logFailure(lcApp, QStringLiteral("The order type was not stored"), std::current_exception());
        }
    };
    services.initializeDeviceConfig = []() -> QCoro::Task<void> {
        LocalStorage::initializeDeviceConfig();
        co_return;
    };
    services.firebaseStatus = [] {
        return LocalStorage::getFirebaseStatus();
    };
    services.openNotificationBox = []() -> QCoro::Task<void> {
        NotificationBox& box = NotificationBox::instance();
        // A box that is already open is left as it is, so running this step again does not open it
        // twice.
        if (!box.isOpen())
            box.open();
        co_return;
    };
    // The URL is copied into the closure, because deployment is only a reference and may be gone
    // when the step runs.
    const QString firestoreUrl = deployment.firestoreUrl;
    services.initializeFirebase = [firestoreUrl](const FirebaseOptions& options) -> QCoro::Task<void> {
        FirestoreClient::checkOptions(options, {.baseUrl = firestoreUrl});
        co_return;
    };
    services.displayMetrics = []() -> QCoro::Task<DisplayMetrics> {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            throw std::runtime_error("no display");
        const auto metrics =
            AppStartup::displayMetricsOf(screen->size(), screen->devicePixelRatio(), screen->physicalSize());
        if (!metrics)
            throw std::runtime_error("display size unknown");
        co_return *metrics;
    };
    services.setupNotifications = [](const QString& appName, DesktopNotifications::ShortcutPolicy policy) {
        return DesktopNotifications::instance().setup(appName, policy);
    };
    services.requestPermission = [](Permissions::Permission permission) -> QCoro::Task<void> {
        // No answer is handed on, so an exception is the only thing the caller learns from a
        // request.
        auto asking = Permissions::request(permission);
        co_await std::move(asking);
    };
    return services;
}

// The services must live until initializeApp has finished: initFirebase passes firebaseOptions by
// reference into a coroutine.
AppStartup::AppStartup(StartupServices services) : m_services(std::move(services)) {}

// Each step is awaited to its end before the next one is called, so no two steps overlap. The
// tasks use this object's members, so it has to outlive them.
QCoro::Task<void> AppStartup::initializeApp() {
    auto openingStorage = m_services.initializeStorage();
    co_await std::move(openingStorage);
    m_services.initTokenAndTypeOrder(true);
    auto configuring = m_services.initializeDeviceConfig();
    co_await std::move(configuring);
    m_result.useFirebase = m_services.firebaseStatus();
    auto openingBox = initHiveFunction();
    co_await std::move(openingBox);
    auto startingFirebase = initFirebase();
    co_await std::move(startingFirebase);
    auto measuring = checkDeviceSmall();
    co_await std::move(measuring);
    auto preparingWindows = initForWindowsDevice();
    co_await std::move(preparingWindows);
    auto askingPermissions = initPermissionRequest();
    co_await std::move(askingPermissions);
}

// Turns logical into device pixels and divides them by the size in inches to get the density of
// each axis. A screen of 1920 x 1080 at ratio 1 and 508 x 285.75 mm is 20 x 11.25 inches, which
// gives 96 dpi both ways. An empty size or a ratio of zero or less gives nullopt, which also keeps
// zero out of the divisions.
std::optional<DisplayMetrics> AppStartup::displayMetricsOf(const QSizeF& logicalSize, double devicePixelRatio,
                                                           const QSizeF& physicalSizeMm) {
    constexpr double kMmPerInch = 25.4;
    if (logicalSize.isEmpty() || devicePixelRatio <= 0 || physicalSizeMm.isEmpty())
        return std::nullopt;
    const double widthPixels = logicalSize.width() * devicePixelRatio;
    const double heightPixels = logicalSize.height() * devicePixelRatio;
    return DisplayMetrics{widthPixels, heightPixels, widthPixels / (physicalSizeMm.width() / kMmPerInch),
                          heightPixels / (physicalSizeMm.height() / kMmPerInch)};
}

// Pixels divided by density give the inches of each axis, and hypot joins them: 1920 / 96 = 20 and
// 1080 / 96 = 11.25 give about 22.9.
double AppStartup::diagonalInches(const DisplayMetrics& metrics) {
    return std::hypot(metrics.widthPixels / metrics.xdpi, metrics.heightPixels / metrics.ydpi);
}

// The limit itself does not count as small: 9.1 gives true, 9.2 gives false.
bool AppStartup::isSmallDevice(double diagonalInches) {
    return diagonalInches < kSmallDeviceInches;
}

QCoro::Task<void> AppStartup::initHiveFunction() {
    try {
        auto opening = m_services.openNotificationBox();
        co_await std::move(opening);
    } catch (...) {
        logFailure(lcApp, QStringLiteral("The notification box is not open"), std::current_exception());
    }
}

// A failed check leaves useFirebase as it was read from storage, so the flag does not tell whether
// the set-up worked.
QCoro::Task<void> AppStartup::initFirebase() {
    if (!m_result.useFirebase)
        co_return;
    try {
        auto starting = m_services.initializeFirebase(m_services.firebaseOptions);
        co_await std::move(starting);
    } catch (...) {
        logFailure(lcApp, QStringLiteral("Firebase is not set up"), std::current_exception());
    }
}

QCoro::Task<void> AppStartup::checkDeviceSmall() {
    // The fallback of 8 inches lies below the limit of 9.2, so a display that cannot be measured
    // counts as small.
    double diagonal = kUnknownDiagonalInches;
    try {
        auto measuring = m_services.displayMetrics();
        diagonal = diagonalInches(co_await std::move(measuring));
    } catch (...) {
        logFailure(lcApp, QStringLiteral("The display size is unknown"), std::current_exception());
        diagonal = kUnknownDiagonalInches;
    }
    m_result.isSmallDevice = isSmallDevice(diagonal);
}

QCoro::Task<void> AppStartup::initForWindowsDevice() {
    try {
        auto settingUp = m_services.setupNotifications(appConfig().name, DesktopNotifications::ShortcutPolicy::ignore);
        co_await std::move(settingUp);
    } catch (...) {
        logFailure(lcApp, QStringLiteral("Desktop notifications are not set up"), std::current_exception());
    }
}

// The requests run one at a time and share one try block: when the location request throws, the
// camera is not asked for.
QCoro::Task<void> AppStartup::initPermissionRequest() {
    try {
        auto askingInstall = m_services.requestPermission(Permissions::Permission::requestInstallPackages);
        co_await std::move(askingInstall);
        auto askingLocation = m_services.requestPermission(Permissions::Permission::locationWhenInUse);
        co_await std::move(askingLocation);
        auto askingCamera = m_services.requestPermission(Permissions::Permission::camera);
        co_await std::move(askingCamera);
    } catch (...) {
        logFailure(lcApp, QStringLiteral("A permission request failed"), std::current_exception());
    }
}
