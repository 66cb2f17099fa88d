#pragma once

#include "models/restaurant_config_model.h"

#include <QFrame>

#include <memory>

class ConfigNotifier;

// One entry of the restaurant list: a house icon (green when the restaurant sells online), its name and
// address. A tap asks to confirm the entry, then applies it and returns to the first route.
class RestaurantConfigLine : public QFrame {
    Q_OBJECT
public:
    RestaurantConfigLine(RestaurantConfigModel config, std::shared_ptr<ConfigNotifier> notifier,
                         QWidget* parent = nullptr);

    // The confirmation's text: the name, the address and whether the restaurant sells online.
    static QString confirmMessage(const RestaurantConfigModel& config);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RestaurantConfigModel m_config;
    std::shared_ptr<ConfigNotifier> m_notifier;
};
