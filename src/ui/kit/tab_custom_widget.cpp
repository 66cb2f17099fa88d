/*
 * Paints a tab header from two pieces of state, the selected flag and the title. The setters
 * change that state and ask for a repaint, and paintEvent works out colours and font afresh each
 * time, so a style change needs no more than an update.
 */
#include "ui/kit/tab_custom_widget.h"

#include "ui/kit/style.h"

#include <QPainter>

TabCustomWidget::TabCustomWidget(bool selected, const QString& title, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_title(title) {
    setObjectName(QStringLiteral("tabCustom"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged, this, qOverload<>(&QWidget::update));
}

void TabCustomWidget::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void TabCustomWidget::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    // The size hint is measured from the title, so layouts have to ask for it again.
    updateGeometry();
    update();
}

QColor TabCustomWidget::backgroundColor() const {
    return m_selected ? CustomStyle::bgTabSelect : CustomStyle::bgTabUnSelect;
}

QColor TabCustomWidget::titleColor() const {
    return m_selected ? QColor(Qt::white) : QColor::fromRgba(0xFF9E9E9E);
}

QSize TabCustomWidget::sizeHint() const {
    // Measured in the font that paintEvent sets; the extra 32 and 24 leave 16 pixels at each side
    // and 12 above and below.
    const QFontMetrics metrics(styleConfig().textRegular.font(font()));
    return {metrics.horizontalAdvance(m_title) + 32, metrics.height() + 24};
}

void TabCustomWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    painter.setFont(styleConfig().textRegular.font(font()));
    painter.setPen(titleColor());
    painter.drawText(rect(), Qt::AlignCenter, m_title);
}
