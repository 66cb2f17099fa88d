#pragma once

#include "base/state/subscription.h"
#include "ui/pages/bootstrap/bootstrap_page_state.h"

#include <QWidget>

#include <memory>

class BootstrapLogoWidget;
class BootstrapPageNotifier;
class ProviderContainer;
class QLabel;
class QScrollArea;

// The first page: runs the start-up checks after its first frame, shows their progress and routes to
// the configuration page, the login route or the home page.
class BootstrapPage : public QWidget {
    Q_OBJECT
public:
    explicit BootstrapPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void listenEvent(BootstrapStatus status);
    bool isTopRoute();
    void onConfig();
    void onSettings();
    void showStatus(BootstrapStatus status);
    void showFooter();

    ProviderContainer& m_container;
    std::shared_ptr<BootstrapPageNotifier> m_notifier;
    BootstrapLogoWidget* m_ring = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_messageLoading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_titleError = nullptr;
    QLabel* m_messageError = nullptr;
    QLabel* m_footerLeft = nullptr;
    QScrollArea* m_body = nullptr;
    bool m_configOpen = false;
    std::vector<Subscription> m_subscriptions;
};
