#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>
#include <vector>

class ConfigNotifier;
class ProviderContainer;
class QPushButton;
class QVBoxLayout;

// The brands of the tag file, each a collapsible tile of location chips. A chip narrows the restaurant list
// to its location; the chosen chip, tapped again, clears the filter. Shows a spinner while the file loads
// and nothing when it fails.
class RestaurantTagsWidget : public QWidget {
    Q_OBJECT
public:
    RestaurantTagsWidget(ProviderContainer& container, std::shared_ptr<ConfigNotifier> notifier,
                         QWidget* parent = nullptr);

private:
    void showTags();
    void paintChips();

    ProviderContainer& m_container;
    std::shared_ptr<ConfigNotifier> m_notifier;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    std::vector<std::pair<QString, QPushButton*>> m_chips;
    std::vector<Subscription> m_subscriptions;
};
