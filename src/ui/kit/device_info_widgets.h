#pragma once

#include "base/state/subscription.h"

#include <QWidget>

class ActivityIndicator;
class IconLabel;
class ProviderContainer;
class QLabel;

// The Wi-Fi network the device is on, read anew each time the line is shown: an activity indicator while
// it is read, a blue-grey information icon when it cannot be read (not red: it sits in success notices
// too), else a Wi-Fi icon and "name (address)".
class AppDeviceNetworkInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppDeviceNetworkInfoWidget(ProviderContainer& container, QWidget* parent = nullptr);

    enum class Shown { loading, error, data };
    Shown shown() const { return m_shown; }
    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showValue();

    ProviderContainer& m_container;
    Subscription m_subscription;
    ActivityIndicator* m_loading;
    IconLabel* m_error;
    QWidget* m_data;
    QLabel* m_text;
    Shown m_shown = Shown::loading;
    bool m_refreshRequested = false;
    bool m_refreshed = false;
};

// The device line of the login and start-up screens: a phone icon with the machine id, then the network line.
class AppDeviceInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppDeviceInfoWidget(ProviderContainer& container, QWidget* parent = nullptr);

    QString machineId() const;

private:
    void showValue();

    ProviderContainer& m_container;
    Subscription m_subscription;
    QLabel* m_machineId;
};
