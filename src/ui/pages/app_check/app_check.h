#pragma once

#include "base/state/provider_container.h"
#include "base/state/subscription.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <unordered_map>

// Set once the update page has been opened by checkUpdateApp; never cleared during a run.
inline bool kUpdateAppShown = false;
// Set once checkTypeOrder has opened the order-type dialog; the home page clears it when it closes.
inline bool kTypeOrderShown = false;

// A screen's hold on the state container: the values it watches, and its rebuild when one of them
// changes. A member of the screen: the prompts use it only while the screen lives.
class ScreenRef {
public:
    ScreenRef(ProviderContainer& container, QWidget* screen, std::function<void()> rebuild);

    ProviderContainer& container() const { return m_container; }
    QWidget* screen() const { return m_screen; }

    template <typename P>
    typename P::Value watch(const P& provider) {
        if (!m_watched.contains(&provider))
            m_watched.emplace(&provider, m_container.listen(
                                             provider, [this](const auto&) { scheduleRebuild(); },
                                             [this](std::exception_ptr) { scheduleRebuild(); }));
        return m_container.read(provider);
    }

private:
    void scheduleRebuild();

    ProviderContainer& m_container;
    QPointer<QWidget> m_screen;
    std::function<void()> m_rebuild;
    std::unordered_map<const ProviderBase*, Subscription> m_watched;
    bool m_rebuildQueued = false;
};

// Offers a newer version: the update page at once when it is required, else a confirmation dialog.
QCoro::Task<void> checkUpdateApp(ScreenRef& ref, QWidget* context);
// Opens the configuration page while no server address is stored.
QCoro::Task<void> checkConfigApi(ScreenRef& ref, QWidget* context);
// Asks for the order type once per home page when online ordering is on.
QCoro::Task<void> checkTypeOrder(ProviderContainer& container, QWidget* context);
