#pragma once

#include "base/config/enums.h"

#include <QString>

#include <optional>

// The step of an installer download that the update page reacts to. `openFolder`: the installer could not
// be checked on this platform, so its folder was shown instead of running it.
enum class UpdateAppWindowsEvent {
    normal,
    downloading,
    complete,
    error,
    openInstaller,
    openInstallerError,
    openFolder
};

struct UpdateAppWindowsState {
    UpdateAppWindowsEvent events = UpdateAppWindowsEvent::normal;
    QString errorMessage;
    // The installer file of the current download.
    std::optional<QString> fileDownload;
    ConfigServerRestaurantData server = ConfigServerRestaurantData::firebase;

    bool operator==(const UpdateAppWindowsState&) const = default;
};
