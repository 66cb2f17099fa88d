/*
 * A page widget that gathers the chooser, the scrolling body and the progress dialog around one
 * shared notifier. The subscriptions are members, so none of them outlives the page.
 */
#pragma once

#include "base/state/subscription.h"
#include "models/app_update_model.h"
#include "ui/pages/update_app/update_app_windows_state.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QWidget>

#include <memory>
#include <optional>

class BodyUpdateWidget;
class ChangeServerConfigWidget;
class ProviderContainer;
class QScrollArea;
class UpdateAppWindowsNotifier;

// Tells whether a newer Windows build is published, from the chosen source, and downloads and hands over
// its installer.
class UpdateAppWindowsPage : public QWidget {
    Q_OBJECT
public:
    explicit UpdateAppWindowsPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void followSource();
    void reloadSource();
    void showRecord(const std::optional<AppUpdateModel>& record);
    void showBody(QWidget* body);
    void showLoading();
    void showError(const QString& errorText);
    void openInBrowser(const QString& link);
    void onEvent(UpdateAppWindowsEvent event);

    // Held by reference, so the container must outlive the page.
    ProviderContainer& m_container;
    Subscription m_notifierHold;
    std::shared_ptr<UpdateAppWindowsNotifier> m_notifier;
    // Members are destroyed in reverse order of declaration, so these subscriptions and the ones
    // below go before m_notifier gives up its share. Keep them declared after it.
    std::vector<Subscription> m_stateSubscriptions;
    Subscription m_sourceHold;
    Subscription m_recordSubscription;
    ChangeServerConfigWidget* m_chooser = nullptr;
    QScrollArea* m_bodyArea = nullptr;
    BodyUpdateWidget* m_body = nullptr;
    ProcessingDialogHandle m_progress;
};
