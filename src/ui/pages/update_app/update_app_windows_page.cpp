/*
 * Shows the update page: a source chooser over a scrolling body that follows the selected source.
 * followSource subscribes to one of two providers and turns each value into a loading, error or
 * release body, all put in place by showBody. Clicks go to the notifier, whose events come back
 * through onEvent to drive the progress and message dialogs. The state listeners must be in place
 * before the first source is selected, since a change of server is what starts the following.
 */
#include "ui/pages/update_app/update_app_windows_page.h"

#include "base/async/start_detached.h"
#include "base/config/deployment_settings_provider.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/services/app_update_provider.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/app_top_bar.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/kit/server_config_widgets.h"
#include "ui/kit/show_snackbar.h"
#include "ui/pages/update_app/update_app_widgets.h"
#include "ui/pages/update_app/update_app_windows_notifier.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QComboBox>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kChooserWidth = 460;

// A link needs a host and a web scheme, so a local file link is turned down. Plain http passes
// here, whereas the notifier downloads only from the schemes in its services.
bool isBrowserAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

UpdateAppWindowsPage::UpdateAppWindowsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("updateAppWindowsPage"));
    setAutoFillBackground(true);
    // The provider is auto-disposed, so this listener with an empty body keeps the notifier alive
    // for as long as the page holds it. It comes before the read, so that the instance read is the
    // one being held.
    m_notifierHold = container.listen(updateAppWindowsProvider, [](const auto&) {});
    m_notifier = container.read(updateAppWindowsProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* bar = new AppTopBar(QStringLiteral("Cập nhật ứng dụng (Windows)"), this);
    auto* refresh = topBarIconButton(appIcon(AppIcon::refresh, Qt::black), S::current().reload(), bar);
    refresh->setObjectName(QStringLiteral("updateRefresh"));
    connect(refresh, &QToolButton::clicked, this, &UpdateAppWindowsPage::reloadSource);
    bar->addAction(refresh);
    column->addWidget(bar);

    m_chooser = new ChangeServerConfigWidget(
        m_notifier->state().server, [this](ConfigServerRestaurantData server) { m_notifier->onChangeServer(server); });
    m_chooser->setParent(this);
    m_chooser->setFixedWidth(kChooserWidth);
    column->addWidget(m_chooser, 0, Qt::AlignHCenter);

    m_bodyArea = new QScrollArea(this);
    m_bodyArea->setObjectName(QStringLiteral("updateBodyArea"));
    m_bodyArea->setFrameShape(QFrame::NoFrame);
    m_bodyArea->setWidgetResizable(true);
    m_bodyArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_bodyArea, 1);
    showLoading();

    m_stateSubscriptions.push_back(
        m_notifier->listen(&UpdateAppWindowsState::server, [this](ConfigServerRestaurantData server) {
            // The server can also change without the chooser, as initialize does, so the box is
            // brought in line with the state.
            m_chooser->comboBox()->setCurrentIndex(enumIndex(server));
            followSource();
        }));
    m_stateSubscriptions.push_back(
        m_notifier->listen(&UpdateAppWindowsState::events, [this](UpdateAppWindowsEvent event) { onEvent(event); }));

    // Deferred to the event loop, so it runs after the constructor has returned, and not at all if
    // the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        const ConfigServerRestaurantData before = m_notifier->state().server;
        m_notifier->initialize();
        // The server listener reacts to changes only. When initialize selects the server that was
        // already set, the source has to be followed by hand or the page would stay on loading.
        if (m_notifier->state().server == before)
            followSource();
    });
}

void UpdateAppWindowsPage::followSource() {
    // The old source is let go before anything else, so a late answer from it cannot draw over the
    // newly selected one.
    m_recordSubscription.cancel();
    m_sourceHold.cancel();
    showLoading();
    if (m_notifier->state().server == ConfigServerRestaurantData::firebase) {
        // This source has two levels: the provider yields a notifier, and the notifier yields the
        // values. After a reload the provider delivers a new notifier, and follow moves the record
        // subscription over to it.
        const auto follow = [this](const std::shared_ptr<AppUpdateNotifier>& source) {
            const auto show = [this](const AppUpdateNotifier::Value& value) {
                if (value.isLoading())
                    showLoading();
                else if (value.hasError())
                    showError(value.errorText());
                else
                    showRecord(value.value());
            };
            m_recordSubscription = source->listen(show);
            // Listening reports later changes, so the present state is drawn once by hand; the
            // same holds for the reads that follow the listen calls below.
            show(source->state());
        };
        m_sourceHold = m_container.listen(appUpdateProvider, follow,
                                          [this](std::exception_ptr failure) { showError(exceptionText(failure)); });
        follow(m_container.read(appUpdateProvider));
        return;
    }
    const auto show = [this](const AsyncValue<AppUpdateModel>& value) {
        if (value.isLoading())
            showLoading();
        else if (value.hasError())
            showError(value.errorText());
        else
            showRecord(value.value());
    };
    m_sourceHold = m_container.listen(zanthorWebLatesetVersionProvider, show);
    show(m_container.read(zanthorWebLatesetVersionProvider));
}

void UpdateAppWindowsPage::reloadSource() {
    // Only the selected source is invalidated. Nothing is drawn here: the new loading state and
    // result arrive through the subscriptions made in followSource.
    if (m_notifier->state().server == ConfigServerRestaurantData::firebase)
        m_container.invalidate(appUpdateProvider);
    else
        m_container.invalidate(zanthorWebLatesetVersionProvider);
}

void UpdateAppWindowsPage::showBody(QWidget* body) {
    // Null for the loading, error and latest-version bodies, which tells onEvent that there is no
    // action area to switch.
    m_body = qobject_cast<BodyUpdateWidget*>(body);
    // The old body may be the sender of what led here (its retry button).
    if (QWidget* old = m_bodyArea->takeWidget())
        old->deleteLater();
    // The scroll area takes ownership, which is why bodies are created without a parent. It would
    // delete a widget still set at once, so the old one is taken out beforehand.
    m_bodyArea->setWidget(body);
}

void UpdateAppWindowsPage::showLoading() {
    showBody(new AppLoadingSimpleWidget(&S::checkForUpdate));
}

void UpdateAppWindowsPage::showError(const QString& errorText) {
    showBody(new UpdateAppCheckErrorWidget([this] { reloadSource(); }, errorText));
}

void UpdateAppWindowsPage::showRecord(const std::optional<AppUpdateModel>& record) {
    // A missing record and one not enabled for the stored restaurant id look the same to the user:
    // the device counts as up to date.
    if (!record || !record->checkEnableWindows(LocalStorage::getKeepRestaurantId())) {
        showBody(new UpdateAppVersionIsLatesetWidget);
        return;
    }
    auto* body = new BodyUpdateWidget(
        *record, [this, record = *record] { startDetached(m_notifier->onDownload(record)); },
        [this, link = record->windowsLink] { openInBrowser(link); },
        m_container.read(deploymentSettingsProvider).staticJsonHost);
    // A reload can build a new body in the middle of a download, so the body takes its look from
    // the current event instead of starting with the button.
    const UpdateAppWindowsEvent event = m_notifier->state().events;
    body->setDownloading(event == UpdateAppWindowsEvent::downloading || event == UpdateAppWindowsEvent::complete);
    showBody(body);
}

void UpdateAppWindowsPage::openInBrowser(const QString& link) {
    const QUrl url(link);
    // The launcher is called only for an accepted address; a rejected link and a failed launch
    // lead to the same notice.
    const bool opened = isBrowserAddress(url) && m_container.read(urlLauncherProvider)(url);
    if (!opened && isVisible())
        showDoneSnackBar(this, QStringLiteral("Không thể mở liên kết"));
}

void UpdateAppWindowsPage::onEvent(UpdateAppWindowsEvent event) {
    // Complete still counts as downloading, so the button does not flash up between the end of the
    // download and the opening of the installer.
    if (m_body)
        m_body->setDownloading(event == UpdateAppWindowsEvent::downloading || event == UpdateAppWindowsEvent::complete);
    switch (event) {
    case UpdateAppWindowsEvent::normal:
        return;
    case UpdateAppWindowsEvent::downloading:
        m_progress = showProcessingDialog(this, QStringLiteral("Đang tải bản cập nhật, vui lòng đợi"));
        return;
    case UpdateAppWindowsEvent::openInstaller:
        m_progress = showProcessingDialog(this, QStringLiteral("Đang mở trình cài đặt, vui lòng đợi"));
        return;
    case UpdateAppWindowsEvent::complete:
        m_progress.close();
        // Once this round of listeners is over: opening moves the state on.
        QTimer::singleShot(0, this, [this] {
            // This call runs onEvent again before it returns: first for openInstaller, which shows
            // the progress dialog, then for a failure or the folder case, which closes it and
            // shows the message. The check below therefore leaves only the successful launch to
            // finish here.
            m_notifier->openInstaller();
            if (m_notifier->state().events != UpdateAppWindowsEvent::openInstaller)
                return;
            // The system has taken the installer over; the user leaves the page when the installer is done.
            m_progress.close();
            startDetached(showMessageDialog(this, S::current().installerOpened()));
        });
        return;
    case UpdateAppWindowsEvent::error:
    case UpdateAppWindowsEvent::openInstallerError:
    case UpdateAppWindowsEvent::openFolder:
        m_progress.close();
        // The notifier sets the message in the same step as the event, so it already belongs to
        // this one.
        startDetached(showMessageDialog(this, m_notifier->state().errorMessage));
        return;
    }
}
