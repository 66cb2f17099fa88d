#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "models/restaurant_config_model.h"

#include <QWidget>

#include <memory>

class ChangeServerConfigWidget;
class ConfigNotifier;
class ProviderContainer;
class QVBoxLayout;

// The restaurant list: the brand tags on the left; on the right the server chooser, the reload button, the
// search field and the list of the chosen source narrowed by tag and keyword.
class ChoseRestaurantWidget : public QWidget {
    Q_OBJECT
public:
    ChoseRestaurantWidget(ProviderContainer& container, std::shared_ptr<ConfigNotifier> notifier,
                          QWidget* parent = nullptr);

private:
    using Source = AsyncValue<QList<RestaurantConfigModel>>;

    void followSource();
    Source source();
    void refreshSource();
    void reload();
    void showList();

    ProviderContainer& m_container;
    std::shared_ptr<ConfigNotifier> m_notifier;
    QVBoxLayout* m_listColumn;
    ChangeServerConfigWidget* m_server = nullptr;
    QWidget* m_list = nullptr;
    bool m_reloadPending = false;
    Subscription m_source;
    Subscription m_sourceState;
    Subscription m_stateSubscription;
    Subscription m_serverSubscription;
};
