#pragma once

#include <QWidget>

class ProviderContainer;

// The bar above the login screen: the device line, the device's order history and the configuration access.
class LoginTopWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginTopWidget(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openOrderOffline();
    void openConfiguration();

    ProviderContainer& m_container;
};
