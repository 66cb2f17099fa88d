#pragma once

#include "base/state/subscription.h"
#include "ui/kit/app_icons.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class ListTileButton;
class ProviderContainer;

// The "More" sheet: who is logged in, the sell mode, data reload, cache clearing, logout, the device's
// order history, help, the version and the update page. It keeps no state; it reads the stored settings
// when it is built.
class MorePage : public QWidget {
    Q_OBJECT
public:
    explicit MorePage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QWidget* leftColumn();
    QWidget* rightColumn();
    ListTileButton* line(const QString& name, AppIcon icon, const QString& title, const QString& subtitle = {},
                         const QColor& iconColor = Qt::black);
    void closeSheet();
    QCoro::Task<> switchSellMode();
    QCoro::Task<> reloadData();
    QCoro::Task<> clearCache();
    QCoro::Task<> logout();
    void openHelp();
    void openUpdatePage();

    ProviderContainer& m_container;
    Subscription m_typeOrder;
};
