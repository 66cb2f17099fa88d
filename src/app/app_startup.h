#pragma once

#include "base/config/deployment_settings.h"
#include "core/platform/permissions.h"
#include "ui/kit/platform/desktop_notifications.h"

#include <QCoro/QCoroTask>

#include <QSizeF>

#include <functional>
#include <optional>

// Size and pixel density of the device's display.
struct DisplayMetrics {
    double widthPixels = 0;
    double heightPixels = 0;
    double xdpi = 0;
    double ydpi = 0;
};

using FirebaseOptions = DeploymentSettings::FirebaseOptions;

// The services that start-up prepares, one function per step. platform() gives the real ones; tests
// replace any of them with fakes.
struct StartupServices {
    // The Firebase project that initializeFirebase checks; the container's Firestore app is made from it.
    FirebaseOptions firebaseOptions;
    std::function<QCoro::Task<void>()> initializeStorage;
    std::function<void(bool refreshTypeOrder)> initTokenAndTypeOrder;
    std::function<QCoro::Task<void>()> initializeDeviceConfig;
    std::function<bool()> firebaseStatus;
    std::function<QCoro::Task<void>()> openNotificationBox;
    std::function<QCoro::Task<void>(const FirebaseOptions&)> initializeFirebase;
    std::function<QCoro::Task<DisplayMetrics>()> displayMetrics;
    std::function<QCoro::Task<void>(const QString& appName, DesktopNotifications::ShortcutPolicy)> setupNotifications;
    std::function<QCoro::Task<void>(Permissions::Permission)> requestPermission;

    // The deployment's Firebase project and Firestore service.
    static StartupServices platform(const DeploymentSettings& deployment);
};

// What start-up found out about this run.
struct StartupResult {
    bool useFirebase = false;
    bool isSmallDevice = false;
};

// Prepares the process-wide services in a fixed order, each step finished before the next.
class AppStartup {
public:
    static constexpr double kSmallDeviceInches = 9.2;
    // The diagonal taken when the display cannot be measured.
    static constexpr double kUnknownDiagonalInches = 8;

    explicit AppStartup(StartupServices services);

    // Opening the settings store and the device configuration may fail, and end start-up; every
    // later step swallows its own failure.
    QCoro::Task<void> initializeApp();
    // Complete once initializeApp has ended.
    const StartupResult& result() const { return m_result; }

    // The metrics of a screen from its size in logical pixels, its device pixel ratio and its physical size in
    // millimetres; none when the physical size is unknown.
    static std::optional<DisplayMetrics> displayMetricsOf(const QSizeF& logicalSize, double devicePixelRatio,
                                                          const QSizeF& physicalSizeMm);
    static double diagonalInches(const DisplayMetrics& metrics);
    // Smaller than 9.2 inches; a diagonal that is not a number is not small.
    static bool isSmallDevice(double diagonalInches);

private:
    QCoro::Task<void> initHiveFunction();
    QCoro::Task<void> initFirebase();
    QCoro::Task<void> checkDeviceSmall();
    QCoro::Task<void> initForWindowsDevice();
    QCoro::Task<void> initPermissionRequest();

    StartupServices m_services;
    StartupResult m_result;
};
