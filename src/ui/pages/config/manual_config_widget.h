#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>
#include <vector>

class ConfigNotifier;
class ProviderContainer;
class QPushButton;
class QScrollArea;
class SwitchButton;
class TextFieldSimpleWidget;
class QLabel;

// The server typed by hand: its address, the palette chips and the online-ordering switch, then Save. It
// starts from the stored values.
class ManualConfigWidget : public QWidget {
    Q_OBJECT
public:
    ManualConfigWidget(std::shared_ptr<ConfigNotifier> notifier, QWidget* parent = nullptr);

    TextFieldSimpleWidget* addressField() const { return m_address; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void save();

    std::shared_ptr<ConfigNotifier> m_notifier;
    QWidget* m_loading;
    QScrollArea* m_scroll;
    QWidget* m_form;
    TextFieldSimpleWidget* m_address;
    QWidget* m_styles;
    std::vector<std::pair<int, QPushButton*>> m_styleChips;
    SwitchButton* m_online;
    QLabel* m_onlineText;
    Subscription m_subscription;
};
