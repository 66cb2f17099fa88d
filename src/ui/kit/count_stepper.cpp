/*
 * Keeps a number within its bounds and redraws the text and both buttons whenever it or the
 * enabled state changes. Taps go through step, which reports the new value; setValue changes it
 * silently, so a listener can write a value back without causing a loop.
 */
#include "ui/kit/count_stepper.h"

#include "ui/kit/filled_button.h"
#include "ui/kit/style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int kSide = 40;
const QColor kDisabledColor = QColor::fromRgba(0xFFBDBDBD);

FilledButton* stepButton(AppIcon icon, QWidget* parent) {
    auto* button = new FilledButton(parent);
    button->setIconKind(icon, 22);
    button->setLabel(QString());
    // The icon of 22 plus 9 on either side makes the 40 of kSide.
    button->setPadding(QMargins(9, 9, 9, 9));
    button->setMinimumButtonWidth(kSide);
    button->setCornerRadius(8);
    return button;
}

} // namespace

// The upper bound is never taken below the minimum, since std::clamp needs ordered bounds: with
// minimum 5 and maximum 3 the value stays at 5. m_params must be declared before m_value, which is
// computed from it.
CountStepper::CountStepper(Params params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)),
      m_value(std::clamp(m_params.value, m_params.minimum, std::max(m_params.minimum, m_params.maximum))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_minus = stepButton(AppIcon::remove, this);
    m_minus->setObjectName(QStringLiteral("countStepperMinus"));
    m_minus->setOnTap([this] { step(-1); });
    m_plus = stepButton(AppIcon::add, this);
    m_plus->setObjectName(QStringLiteral("countStepperPlus"));
    m_plus->setOnTap([this] { step(1); });
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("countStepperValue"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(44);
    m_text->setFont(styleConfig().textSemiBold.withSize(16).font());
    row->addWidget(m_minus);
    row->addWidget(m_text, 1);
    row->addWidget(m_plus);
    m_minus->setVisible(m_params.showButtons);
    m_plus->setVisible(m_params.showButtons);
    setEnabled(m_params.enabled);
    // Needed even after setEnabled, which sends no change event when the state stays the same.
    showValue();
}

void CountStepper::step(qint64 delta) {
    if (!isEnabled())
        return;
    const qint64 next = std::clamp(m_value + delta, m_params.minimum, std::max(m_params.minimum, m_params.maximum));
    // At a bound the clamped result equals the old value, so a tap on plus at 100 of 100 calls no
    // action.
    if (next == m_value)
        return;
    m_value = next;
    showValue();
    // Called last, so an action that reads value() gets the new number.
    if (m_params.onChanged)
        m_params.onChanged(m_value);
}

void CountStepper::setValue(qint64 value) {
    m_value = std::clamp(value, m_params.minimum, std::max(m_params.minimum, m_params.maximum));
    showValue();
}

void CountStepper::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Also arrives when a parent is enabled or disabled, so the grey follows the whole form.
    if (event->type() == QEvent::EnabledChange)
        showValue();
}

void CountStepper::showValue() {
    m_text->setText(QString::number(m_value));
    const bool on = isEnabled();
    m_text->setStyleSheet(on ? QString() : QStringLiteral("color: %1;").arg(kDisabledColor.name()));
    const auto tint = [on](bool room) {
        return on && room ? CustomStyle::bgButtonMain : kDisabledColor;
    };
    const bool lower = m_value > m_params.minimum;
    const bool higher = m_value < m_params.maximum;
    // The colour functions hold copies of `lower` and `higher`, so they are set again for each new
    // value.
    m_minus->setBackground([tint, lower] { return tint(lower); });
    m_plus->setBackground([tint, higher] { return tint(higher); });
    m_minus->update();
    m_plus->update();
}
