#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>

class ConfigNotifier;
class ProviderContainer;
class QToolButton;
class QVBoxLayout;

// The restaurant configuration page: the restaurant list, or behind the access code the server typed by
// hand. Applying either returns to the navigator's first route.
class ConfigPage : public QWidget {
    Q_OBJECT
public:
    // isStartup: opened because no server address is stored; shown without a back button.
    ConfigPage(ProviderContainer& container, bool isStartup, QWidget* parent = nullptr);

    bool isStartup() const { return m_isStartup; }
    QWidget* body() const { return m_body; }

private:
    void showBody();
    void switchMode();

    ProviderContainer& m_container;
    std::shared_ptr<ConfigNotifier> m_notifier;
    bool m_isStartup;
    QToolButton* m_modeSwitch;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    Subscription m_keepNotifier;
    Subscription m_typeSubscription;
};
