#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/platform/installer_signature.h"
#include "models/app_update_model.h"
#include "ui/pages/update_app/update_app_windows_state.h"

#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// What the download and the installer hand-over use of the outside world; tests replace parts of it.
struct UpdateAppServices {
    // The folder that holds the "update_app" folder.
    QString tempFolder;
    // Address schemes an installer is downloaded from.
    QStringList downloadSchemes{QStringLiteral("https")};
    // A download that receives nothing for this long fails.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(60);
    std::function<InstallerSignature(const QString& path)> verifyInstaller;
    std::function<bool(const QUrl&)> openUrl;

    // The temporary folder, https only, the platform's signature check against the deployment's signer and
    // the system's opener.
    static UpdateAppServices standard(std::function<bool(const QUrl&)> openUrl, QString installerSigner);
};

extern const Provider<UpdateAppServices> updateAppServicesProvider;

// Downloads the installer of a published release and hands it over to the system.
class UpdateAppWindowsNotifier : public Notifier<UpdateAppWindowsState> {
public:
    static const QString kFileFailedText;
    static const QString kOpenFailedText;

    UpdateAppWindowsNotifier(bool useFirebase, UpdateAppServices services);

    // The source the Firebase switch selects.
    void initialize();
    void onChangeServer(ConfigServerRestaurantData server);
    // Never fails: a failure becomes the error event with its text.
    QCoro::Task<void> onDownload(AppUpdateModel record);
    // Empties the "update_app" folder and names the installer file in it; none when the version is not a
    // plain version text or the folder cannot be made.
    void initializeFileDownload(const QString& version);
    // Runs the downloaded installer once its signature verifies; where that cannot be checked, shows it in
    // its folder instead.
    void openInstaller();

    QString updateFolder() const;

private:
    void setEvent(UpdateAppWindowsEvent event, QString errorMessage = {});
    QCoro::Task<QByteArray> fetch(QUrl url);

    bool m_useFirebase;
    UpdateAppServices m_services;
};

// Auto-disposed: each opening of the page starts afresh.
extern const Provider<std::shared_ptr<UpdateAppWindowsNotifier>> updateAppWindowsProvider;
