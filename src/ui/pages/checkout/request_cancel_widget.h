#pragma once

#include "base/state/subscription.h"

#include <QFrame>

class ProviderContainer;
class QVBoxLayout;

// The pending cancel requests of the order, in a card with a red border, each with a recall button.
class RequestCancelWidget : public QFrame {
    Q_OBJECT
public:
    explicit RequestCancelWidget(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showRequests();

    ProviderContainer& m_container;
    Subscription m_requests;
    QVBoxLayout* m_column;
};
