/*
 * Configures FilledButton as two fixed-size icon buttons, a square one that is itself the button
 * and a round one that wraps it in a margin.
 */
#include "ui/kit/menu_buttons.h"

#include <QHBoxLayout>

namespace {

constexpr int kSquareSide = 46;
constexpr int kCircleIcon = 26;

// The button gets a function, not a colour: a given colour is captured by value, while the default
// is read from CustomStyle at each call, so a later change of it is seen the next time the
// function runs.
std::function<QColor()> backgroundOf(const std::optional<QColor>& color) {
    if (color)
        return [fixed = *color] {
            return fixed;
        };
    return [] {
        return CustomStyle::bgButtonSquare;
    };
}

} // namespace

ButtonSquareMenuWidget::ButtonSquareMenuWidget(Params params, QWidget* parent) : FilledButton(parent) {
    setObjectName(QStringLiteral("buttonSquareMenu"));
    setOnTap(std::move(params.onTap));
    setOnLongPress(std::move(params.onLongPress));
    setBackground(backgroundOf(params.background));
    setIconKind(params.icon, 24);
    setPadding(QMargins());
    setMinimumButtonWidth(kSquareSide);
    setCornerRadius(styleConfig().radiusSmall);
    setFixedSize(kSquareSide, kSquareSide);
}

ButtonCirMenuWidget::ButtonCirMenuWidget(Params params, QWidget* parent)
    : QWidget(parent), m_button(new FilledButton(this)) {
    setObjectName(QStringLiteral("buttonCirMenu"));
    m_button->setObjectName(QStringLiteral("buttonCirMenuButton"));
    m_button->setOnTap(std::move(params.onTap));
    m_button->setOnLongPress(std::move(params.onLongPress));
    m_button->setBackground(backgroundOf(params.background));
    m_button->setIconKind(params.icon, kCircleIcon);
    m_button->setPadding(QMargins());
    m_button->setRound(true);
    const int diameter = qRound(2 * params.radius);
    m_button->setFixedSize(diameter, diameter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->addWidget(m_button);
    // The two extra pixels are the layout's margins of 1 on either side: a radius of 22.5 gives a
    // button of 45 in a widget of 47.
    setFixedSize(diameter + 2, diameter + 2);
}
