/*
 * Measures and paints a chip from a text laid out once and icons made when they are set. Selecting
 * changes only colours and icon, so it asks for a repaint; setting icons changes the width too, so
 * it also announces new geometry. The size hint and the painting share contentWidth(), which keeps
 * the content centred in the pill.
 */
#include "ui/pages/menu/tag_chip.h"

#include "ui/kit/button_text.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QPainter>
#include <QtMath>

namespace {

const QColor kChipGrey = QColor::fromRgba(0xFFEEEEEE);
const QColor kChipText = QColor::fromRgba(0xFF424242);
constexpr int kHeight = 36;
constexpr int kPadding = 16;
constexpr int kChipIconSize = 20;
constexpr int kIconGap = 6;

} // namespace

TagChip::TagChip(const QString& text, const QString& name, QWidget* parent) : QAbstractButton(parent), m_label(text) {
    // Not the text that is painted: paintEvent() draws m_label, which holds the text as given.
    setText(buttonText(text));
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(13)).font());
    m_label.setTextFormat(Qt::PlainText);
    m_label.setPerformanceHint(QStaticText::AggressiveCaching);
    // Must follow setFont(): sizeHint() reads the label's size, which may be before the first
    // paint.
    m_label.prepare(QTransform(), font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagChip::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TagChip::setIcons(AppIcon idle, AppIcon selected) {
    m_idleIcon = appIcon(idle, kChipText, kChipIconSize);
    m_selectedIcon = appIcon(selected, Qt::white, kChipIconSize);
    updateGeometry();
    update();
}

// The idle icon stands for both, as setIcons() sets them together. A text 50.2 wide counts as 51,
// or 77 with an icon (20 + 6 + 51).
int TagChip::contentWidth() const {
    return (m_idleIcon.isNull() ? 0 : kChipIconSize + kIconGap) + qCeil(m_label.size().width());
}

QSize TagChip::sizeHint() const {
    return {2 * kPadding + contentWidth(), kHeight};
}

QSize TagChip::minimumSizeHint() const {
    return sizeHint();
}

void TagChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? CustomStyle::bgLineMenu : kChipGrey);
    const QRectF pill = QRectF(rect());
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    // At a width of 109 with 77 of content, the icon starts at 16 and the text at 42.
    int left = (width() - contentWidth()) / 2;
    if (const QIcon& icon = m_selected ? m_selectedIcon : m_idleIcon; !icon.isNull()) {
        icon.paint(&painter, QRect(left, (height() - kChipIconSize) / 2, kChipIconSize, kChipIconSize));
        left += kChipIconSize + kIconGap;
    }
    painter.setPen(m_selected ? QColor(Qt::white) : kChipText);
    painter.setFont(font());
    painter.drawStaticText(QPointF(left, (height() - m_label.size().height()) / 2), m_label);
}
