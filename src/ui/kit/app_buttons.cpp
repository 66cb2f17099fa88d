/*
 * Builds the app's standard buttons by setting up a FilledButton from a Params value. Three of
 * them are that button; the main one is a plain widget that holds it and gives it a share of its
 * own width. Colours and default labels are passed as functions, so they are worked out when asked
 * for.
 */
#include "ui/kit/app_buttons.h"

#include "base/l10n/l10n.h"
#include "ui/kit/screen_util.h"

#include <QResizeEvent>

namespace {

// A given colour is copied into the function and stays fixed. Otherwise the function keeps the
// pointer and reads the palette at each call, so a later palette change is seen. The pointed-to
// colour must outlive the button.
std::function<QColor()> colorOr(const std::optional<QColor>& color, const QColor* palette) {
    if (color)
        return [fixed = *color] {
            return fixed;
        };
    return [palette] {
        return *palette;
    };
}

std::function<QColor()> fixedColor(const QColor& color) {
    return [color] {
        return color;
    };
}

} // namespace

ButtonSimpleWidget::ButtonSimpleWidget(Params params, QWidget* parent) : FilledButton(parent) {
    setObjectName(QStringLiteral("buttonSimple"));
    setOnTap(std::move(params.onTap));
    // A function and not a text, so the label comes from the language current when it is called.
    setDefaultLabel([] { return S::current().confirm(); });
    setLabel(params.text);
    setBackground(colorOr(params.background, &CustomStyle::mainColor));
    setForeground(fixedColor(params.textColor));
    // Without a value, the width set by FilledButton stays.
    if (params.minimumWidth)
        setMinimumButtonWidth(*params.minimumWidth);
    setPadding(params.padding);
}

ButtonCancelWidget::ButtonCancelWidget(Params params, QWidget* parent) : FilledButton(parent) {
    setObjectName(QStringLiteral("buttonCancel"));
    setOnTap(std::move(params.onTap));
    setDefaultLabel([] { return S::current().cancel(); });
    setLabel(params.text);
    setBackground(colorOr(params.background, &CustomStyle::bgButtonSecond));
    setForeground([] { return CustomStyle::tcButtonSecond; });
    setPadding(params.padding);
}

ButtonWithIconWidget::ButtonWithIconWidget(Params params, QWidget* parent) : FilledButton(parent) {
    setObjectName(QStringLiteral("buttonWithIcon"));
    setOnTap(std::move(params.onTap));
    setLabel(params.text);
    setBackground(colorOr(params.background, &CustomStyle::mainColor));
    setForeground(fixedColor(params.foreground));
    if (params.minimumWidth)
        setMinimumButtonWidth(*params.minimumWidth);
    // The icon is 20 in size unless the caller gives one.
    setIconKind(params.icon, params.iconSize.value_or(20));
    setPadding(params.padding);
    setCornerRadius(params.cornerRadius);
    if (params.textStyle)
        setTextStyle(*params.textStyle);
}

ButtonMainWidget::ButtonMainWidget(Params params, QWidget* parent)
    : QWidget(parent), m_button(new FilledButton(this)), m_widthFactor(params.widthFactor) {
    setObjectName(QStringLiteral("buttonMain"));
    m_button->setObjectName(QStringLiteral("buttonMainButton"));
    m_button->setOnTap(std::move(params.onTap));
    m_button->setOnLongPress([] {});
    m_button->setLabel(params.text);
    m_button->setBackground(colorOr(params.background, &CustomStyle::bgButtonMain));
    m_button->setForeground(fixedColor(params.textColor.value_or(Qt::white)));
    m_button->setTextStyle(styleConfig().textSemiBold.withSize(ScreenUtil::sp(14)));
    m_button->setPadding(QMargins(8, 8, 8, 8));
    // Read only now, because the size hint depends on the label, text style and padding set above.
    const int height = params.height.value_or(m_button->sizeHint().height());
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The reverse of resizeEvent: a button that wants 120 with a factor of 0.6 asks for 200. The lower
// limit of 0.01 keeps a zero factor from dividing by zero.
QSize ButtonMainWidget::sizeHint() const {
    const QSize hint = m_button->sizeHint();
    return {qRound(hint.width() / std::max(m_widthFactor, 0.01)), height()};
}

void ButtonMainWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With a width of 300 and a factor of 0.8 the button gets 240 and starts at 30, leaving 30 on
    // each side.
    const int width = qRound(event->size().width() * m_widthFactor);
    m_button->setGeometry((event->size().width() - width) / 2, 0, width, event->size().height());
}
