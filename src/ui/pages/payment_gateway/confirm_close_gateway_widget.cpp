/*
 * Asks whether the customer has paid and passes the answer to the owner's callback. Both radio
 * buttons lead to choose(), which marks the chosen one in bold and reports it. The constructor
 * reports "not paid" once itself, so the owner has a value even if nobody touches the buttons.
 */
#include "ui/pages/payment_gateway/confirm_close_gateway_widget.h"

#include "ui/kit/screen_util.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel* line(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

} // namespace

ConfirmCloseGatewayWidget::ConfirmCloseGatewayWidget(const QString& firstLine, const QString& secondLine,
                                                     std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(line(firstLine, QString(), this));
    column->addWidget(line(secondLine, QStringLiteral("color: #D32F2F;"), this));
    m_notPaid = new QRadioButton(QStringLiteral("Khách hàng chưa thanh toán"), this);
    m_notPaid->setObjectName(QStringLiteral("closeGatewayNotPaid"));
    m_paid = new QRadioButton(QStringLiteral("Khách hàng đã thanh toán"), this);
    m_paid->setObjectName(QStringLiteral("closeGatewayPaid"));
    // Checked before the signals are connected, so this does not report; the call at the end of
    // the constructor does.
    m_notPaid->setChecked(true);
    column->addWidget(m_notPaid);
    column->addWidget(m_paid);
    // Sibling radio buttons exclude each other, so one change toggles both. Reacting just to the
    // one turned on gives a single report.
    connect(m_notPaid, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            choose(false);
    });
    connect(m_paid, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            choose(true);
    });
    column->addWidget(
        line(QStringLiteral("Nếu khách hàng chưa thanh toán, Phương thức thanh toán sẽ bị huỷ bỏ sau "
                            "khi đóng cổng."),
             QStringLiteral("color: #FF6E00; font-style: italic; font-size: %1px;").arg(ScreenUtil::sp(13)), this));
    // This runs the callback before the constructor returns, so the callback must not rely on the
    // finished widget.
    choose(false);
}

void ConfirmCloseGatewayWidget::choose(bool paid) {
    // Both fonts come from one button and differ in weight alone. An empty callback is allowed.
    QFont chosen = m_paid->font();
    chosen.setBold(true);
    QFont plain = chosen;
    plain.setBold(false);
    m_paid->setFont(paid ? chosen : plain);
    m_notPaid->setFont(paid ? plain : chosen);
    if (m_onChanged)
        m_onChanged(paid);
}
