#include "app/app_startup.h"

#include "configs/app_config.h"
#include "core/services/firestore_client.h"
#include "core/storages/app_helper.h"
#include "core/storages/local_storage.h"
#include "core/storages/notification_box.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <stdexcept>

StartupServices StartupServices::platform() {
    StartupServices services;
    services.initializeStorage = [] {
        return LocalStorage::initialize();
    };
    services.initTokenAndTypeOrder = [](bool refresh) {
        return AppHelper::initTokenAndTypeOrder(refresh);
    };
    services.initializeDeviceConfig = [] {
        return LocalStorage::initializeDeviceConfig();
    };
    services.firebaseStatus = [] {
        return LocalStorage::getFirebaseStatus();
    };
    services.openNotificationBox = []() -> QCoro::Task<void> {
        NotificationBox& box = NotificationBox::instance();
        if (!box.isOpen())
            box.open();
        co_return;
    };
    services.initializeFirebase = [](const FirebaseOptions& options) -> QCoro::Task<void> {
        FirestoreClient::initializeApp(options, {.baseUrl = DeploymentSettings::instance().firestoreUrl});
        co_return;
    };
    services.displayMetrics = []() -> QCoro::Task<DisplayMetrics> {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            throw std::runtime_error("no display");
        const double ratio = screen->devicePixelRatio();
        co_return DisplayMetrics{screen->geometry().width() * ratio, screen->geometry().height() * ratio,
                                 screen->physicalDotsPerInchX(), screen->physicalDotsPerInchY()};
    };
    services.setupNotifications = [](const QString& appName, DesktopNotifications::ShortcutPolicy policy) {
        return DesktopNotifications::instance().setup(appName, policy);
    };
    services.requestPermission = [](Permissions::Permission permission) -> QCoro::Task<void> {
        co_await Permissions::request(permission);
    };
    return services;
}

AppStartup::AppStartup(StartupServices services) : m_services(std::move(services)) {}

QCoro::Task<void> AppStartup::initializeApp() {
    co_await m_services.initializeStorage();
    co_await m_services.initTokenAndTypeOrder(true);
    co_await m_services.initializeDeviceConfig();
    kAppUseFirebase = m_services.firebaseStatus();
    co_await initHiveFunction();
    co_await initFirebase();
    co_await checkDeviceSmall();
    co_await initForWindowsDevice();
    co_await initPermissionRequest();
}

double AppStartup::diagonalInches(const DisplayMetrics& metrics) {
    return std::hypot(metrics.widthPixels / metrics.xdpi, metrics.heightPixels / metrics.ydpi);
}

bool AppStartup::isSmallDevice(double diagonalInches) {
    return diagonalInches < kSmallDeviceInches;
}

QCoro::Task<void> AppStartup::initHiveFunction() {
    try {
        co_await m_services.openNotificationBox();
    } catch (...) {
    }
}

QCoro::Task<void> AppStartup::initFirebase() {
    if (!kAppUseFirebase)
        co_return;
    try {
        co_await m_services.initializeFirebase(DefaultFirebaseOptions::currentPlatform());
    } catch (...) {
    }
}

QCoro::Task<void> AppStartup::checkDeviceSmall() {
    double diagonal = kUnknownDiagonalInches;
    try {
        diagonal = diagonalInches(co_await m_services.displayMetrics());
    } catch (...) {
        diagonal = kUnknownDiagonalInches;
    }
    kAppIsSmallDevice = isSmallDevice(diagonal);
}

QCoro::Task<void> AppStartup::initForWindowsDevice() {
    try {
        co_await m_services.setupNotifications(appConfig().name, DesktopNotifications::ShortcutPolicy::ignore);
    } catch (...) {
    }
}

QCoro::Task<void> AppStartup::initPermissionRequest() {
    try {
        co_await m_services.requestPermission(Permissions::Permission::requestInstallPackages);
        co_await m_services.requestPermission(Permissions::Permission::locationWhenInUse);
        co_await m_services.requestPermission(Permissions::Permission::camera);
    } catch (...) {
    }
}
