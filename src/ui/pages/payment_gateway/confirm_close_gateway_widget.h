#pragma once

#include <QWidget>

#include <functional>

class QRadioButton;

// The content of a wait page's hand-close confirmation: two lines of warning, the choice whether the
// customer has paid (not paid at first) and a note that an unpaid close cancels the payment method.
class ConfirmCloseGatewayWidget : public QWidget {
    Q_OBJECT
public:
    ConfirmCloseGatewayWidget(const QString& firstLine, const QString& secondLine, std::function<void(bool)> onChanged,
                              QWidget* parent = nullptr);

private:
    void choose(bool paid);

    std::function<void(bool)> m_onChanged;
    QRadioButton* m_notPaid;
    QRadioButton* m_paid;
};
