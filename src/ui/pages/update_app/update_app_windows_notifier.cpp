/*
 * Fetches a release's installer into a freshly made folder and then hands it to the system,
 * reporting each step as an event in the state. A run goes from downloading to complete or error;
 * openInstaller is a separate call that needs the file path left in the state by the download.
 * Each change copies the current state, edits the copy and sets it whole, so listeners see an
 * event together with its message.
 */
#include "ui/pages/update_app/update_app_windows_notifier.h"

#include "base/async/exception_text.h"
#include "base/config/deployment_settings_provider.h"
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/services/firebase_use.h"
#include "ui/kit/platform/url_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace {

// A failure whose text is shown as it is.
[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// The version as part of a file name: every character but ASCII letters, digits, dots, dashes and underscores
// becomes "_", so that no version names another folder or file.
QString fileSafeVersion(const QString& version) {
    // One character is replaced at a time: "1.2.0/../x" becomes "1.2.0_.._x", which is a single
    // file name without separators.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString(version).replace(unsafe, QStringLiteral("_"));
}

// The whole body of a GET, failing when nothing arrives for `stallTimeout`.
QCoro::Task<QByteArray> download(QUrl url, std::chrono::milliseconds stallTimeout) {
    QNetworkRequest request(url);
    // The limit counts time without data, not the total: at 60 seconds, a download of ten minutes
    // succeeds as long as bytes keep arriving.
    request.setTransferTimeout(int(stallTimeout.count()));
    QNetworkAccessManager client;
    // The client is the reply's parent, so the reply is declared after it and destroyed first;
    // otherwise both would delete it.
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    auto watched = qCoro(reply.get());
    auto finishing = watched.waitForFinished();
    co_await std::move(finishing);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived. A timeout gets the stalled text, other causes such
    // as a refused connection keep Qt's own description.
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            fail(S::current().updateDownloadStalled());
        throw AppException(reply->errorString());
    }
    // The status is checked before the reply's error because Qt reports an error for answers such
    // as 404 too, and those should be told by their code.
    if (status.toInt() != 200)
        throw AppException::fromStatusCode(status.toInt());
    // The headers said 200 but the transfer broke off, so the body may be cut short and must not
    // be written as an installer.
    if (reply->error() != QNetworkReply::NoError)
        fail(S::current().updateDownloadStalled());
    co_return reply->readAll();
}

} // namespace

const QString UpdateAppWindowsNotifier::kFileFailedText = QStringLiteral("Khởi tạo file thất bại");
const QString UpdateAppWindowsNotifier::kOpenFailedText =
    QStringLiteral("Không thể mở trình cài đặt, vui lòng tải về và cài đặt bằng trình duyệt");

UpdateAppServices UpdateAppServices::standard(std::function<bool(const QUrl&)> openUrl, QString installerSigner) {
    UpdateAppServices services;
    services.tempFolder = QDir::tempPath();
    // The closure owns the signer text, since the services are used long after this function has
    // returned.
    services.verifyInstaller = [signer = std::move(installerSigner)](const QString& path) {
        return verifyInstallerSignature(path, signer);
    };
    services.openUrl = std::move(openUrl);
    return services;
}

const Provider<UpdateAppServices> updateAppServicesProvider{
    QStringLiteral("updateAppServicesProvider"), [](Ref& ref) {
        return UpdateAppServices::standard(ref.read(urlLauncherProvider),
                                           ref.read(deploymentSettingsProvider).installerSigner);
    }};

const Provider<std::shared_ptr<UpdateAppWindowsNotifier>> updateAppWindowsProvider{
    QStringLiteral("updateAppWindowsProvider"),
    [](Ref& ref) {
        return std::make_shared<UpdateAppWindowsNotifier>(ref.read(useFirebaseProvider),
                                                          ref.read(updateAppServicesProvider));
    },
    ProviderLifetime::autoDispose};

UpdateAppWindowsNotifier::UpdateAppWindowsNotifier(bool useFirebase, UpdateAppServices services)
    : m_useFirebase(useFirebase), m_services(std::move(services)) {}

void UpdateAppWindowsNotifier::initialize() {
    onChangeServer(m_useFirebase ? ConfigServerRestaurantData::firebase : ConfigServerRestaurantData::zanthorWeb);
}

void UpdateAppWindowsNotifier::onChangeServer(ConfigServerRestaurantData server) {
    auto next = state();
    next.server = server;
    setState(next);
}

QString UpdateAppWindowsNotifier::updateFolder() const {
    // The folder name is repeated in initializeFileDownload's mkdir; change both together.
    return m_services.tempFolder + QStringLiteral("/update_app");
}

void UpdateAppWindowsNotifier::setEvent(UpdateAppWindowsEvent event, QString errorMessage) {
    auto next = state();
    next.events = event;
    // An event without a message leaves the previous message in the state, so the message is
    // meaningful only with an event that sets one.
    if (!errorMessage.isEmpty())
        next.errorMessage = std::move(errorMessage);
    setState(next);
}

void UpdateAppWindowsNotifier::initializeFileDownload(const QString& version) {
    auto next = state();
    // The path is cleared first, so every failure below leaves none, which onDownload turns into
    // an error.
    next.fileDownload.reset();
    const QString folder = updateFolder();
    const QFileInfo existing(folder);
    // A link in the shared temporary folder is removed itself, never what it points at.
    const bool cleared = existing.isSymLink() ? QFile::remove(folder)
                         : existing.exists()  ? QDir(folder).removeRecursively()
                                              : true;
    // mkdir also returns false for a folder that already exists, so leftovers that could not be
    // cleared are never reused.
    if (cleared && QDir(m_services.tempFolder).mkdir(QStringLiteral("update_app")))
        next.fileDownload = QDir(folder).absoluteFilePath(QStringLiteral("ZPOS-%1.exe").arg(fileSafeVersion(version)));
    setState(next);
}

QCoro::Task<void> UpdateAppWindowsNotifier::onDownload(AppUpdateModel record) {
    // The flag is taken before the first suspension, because the notifier may be gone when the
    // download ends and its members must not be touched then.
    const DisposalFlag flag = disposalFlag();
    setEvent(UpdateAppWindowsEvent::downloading);
    try {
        initializeFileDownload(record.version);
        if (!state().fileDownload)
            fail(kFileFailedText);
        const QUrl url(record.windowsLink);
        // A link that is malformed, has no host or uses a scheme outside the list fails here,
        // before any request is sent.
        if (!url.isValid() || url.host().isEmpty() || !m_services.downloadSchemes.contains(url.scheme().toLower()))
            fail(S::current().updateLinkNotSecure());
        auto fetching = download(url, m_services.stallTimeout);
        const QByteArray body = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        QFile file(*state().fileDownload);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size())
            fail(kFileFailedText);
        // Closed before the event goes out, as complete is the sign that the file can be opened.
        file.close();
        setEvent(UpdateAppWindowsEvent::complete);
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        setEvent(UpdateAppWindowsEvent::error, exceptionText(std::current_exception()));
    }
}

// Success sets no further event: the state stays at openInstaller, and callers detect failure by
// finding another event after the call.
void UpdateAppWindowsNotifier::openInstaller() {
    setEvent(UpdateAppWindowsEvent::openInstaller);
    const std::optional<QString> file = state().fileDownload;
    if (!file || !QFileInfo::exists(*file)) {
        setEvent(UpdateAppWindowsEvent::openInstallerError, kOpenFailedText);
        return;
    }
    // The signature is checked on the file as it lies on disk, and only a verified one is
    // launched.
    switch (m_services.verifyInstaller(*file)) {
    case InstallerSignature::verified:
        if (!m_services.openUrl(QUrl::fromLocalFile(*file)))
            setEvent(UpdateAppWindowsEvent::openInstallerError, kOpenFailedText);
        return;
    case InstallerSignature::rejected:
        setEvent(UpdateAppWindowsEvent::openInstallerError, S::current().installerSignatureRejected());
        return;
    case InstallerSignature::unconfigured:
        setEvent(UpdateAppWindowsEvent::openInstallerError, S::current().installerSignerMissing());
        return;
    case InstallerSignature::unsupported:
        // The file itself is not started here; the user gets its folder and a message with its
        // path.
        m_services.openUrl(QUrl::fromLocalFile(updateFolder()));
        setEvent(UpdateAppWindowsEvent::openFolder, S::current().installerNotVerified(QDir::toNativeSeparators(*file)));
        return;
    }
}
