#pragma once

#include <QCoro/QCoroTask>

// Run-time permissions. A desktop grants them with the installation, so every request is granted.
class Permissions {
public:
    enum class Permission { requestInstallPackages, locationWhenInUse, camera };

    static QCoro::Task<bool> request(Permission permission);
};
