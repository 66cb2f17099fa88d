/*
 * Draws loading placeholders with a light band that sweeps over them as one. A Shimmer owns the
 * animated phase; placeholder widgets below it look it up through their parents and have it paint
 * their blocks. It shifts the gradient by each widget's position, so separate widgets show parts
 * of the same band. Each step of the phase updates the Shimmer, which repaints the placeholders
 * over it too. The loading widgets only describe their blocks for a width, and the base class
 * caches and paints them.
 */
#include "ui/kit/shimmer.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Stops of the band across the sweep.
constexpr double kBandStart = 0.35;
constexpr double kBandMiddle = 0.5;
constexpr double kBandEnd = 0.65;

constexpr int kTitleWidth = 220;
constexpr int kTitleHeight = 52;
constexpr int kTitleInset = 12;
constexpr int kCards = 12;
constexpr int kColumns = 2;
// Width divided by height of a card's cell, before its margins.
constexpr double kCardAspect = 2.2;
constexpr int kCardMargin = 4;

constexpr int kColumnInset = 8;
constexpr int kColumnSpacing = 10;
constexpr int kColumnRadius = 8;

QPainterPath roundedBlock(const QRectF& rect, const BorderRadius& radius) {
    return RoundedRectangleBorder{radius}.path(rect);
}

// Gives the opaque colour seen when `colour` lies on white: a channel of 200 at alpha 0.6 becomes
// 120 + 102 = 222. The band is painted over blocks already filled with the base, so a translucent
// highlight would let the base show through.
QColor overWhite(const QColor& colour) {
    const double alpha = colour.alphaF();
    auto channel = [alpha](int value) {
        return qRound(value * alpha + 255 * (1 - alpha));
    };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// The sweep from `start`, one `span` wide, with the band in its middle.
QLinearGradient sweep(double start, double span, const QColor& base, const QColor& highlight) {
    QLinearGradient gradient(start, 0, start + span, 0);
    gradient.setColorAt(0, base);
    gradient.setColorAt(kBandStart, base);
    gradient.setColorAt(kBandMiddle, highlight);
    gradient.setColorAt(kBandEnd, base);
    gradient.setColorAt(1, base);
    return gradient;
}

} // namespace

Shimmer::Shimmer(QColor base, QColor highlight, QWidget* parent)
    : QWidget(parent), m_base(base), m_highlight(highlight), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("shimmer"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
    // Loops until stopped. The jump from 1 back to 0 is not seen, as the band is outside the
    // Shimmer at both ends.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPhase(value.toDouble()); });
}

double Shimmer::phase() const {
    return m_phase;
}

void Shimmer::setPhase(double phase) {
    m_phase = phase;
    update();
}

// The search starts at the parent, so a Shimmer never finds itself, and the nearest one wins when
// they are nested.
Shimmer* Shimmer::of(const QWidget* widget) {
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* shimmer = qobject_cast<Shimmer*>(ancestor))
            return shimmer;
    }
    return nullptr;
}

// At least 1, so the gradient keeps a length at zero width.
double Shimmer::span() const {
    return std::max(1, width());
}

// Left end of the sweep in the widget's own coordinates; the widget must be a descendant, as mapTo
// requires. For a Shimmer 400 wide and a widget at x = 100, phase 0.5 gives -400 + 400 - 100 =
// -100. The middle of the band is then at 100 in the widget, which is 200 in the Shimmer, its
// centre.
double Shimmer::sweepStart(const QWidget* widget) const {
    return -span() + m_phase * 2 * span() - widget->mapTo(this, QPoint(0, 0)).x();
}

void Shimmer::paintBlocks(QPainter& painter, const QWidget* widget, const QList<QPainterPath>& blocks,
                          const QRect& exposed) const {
    // Paints in two passes to keep each animation step cheap: a flat fill for the exposed blocks,
    // then the gradient only where the band lies.
    const QColor base = overWhite(m_base);
    for (const QPainterPath& block : blocks) {
        if (block.controlPointRect().intersects(exposed))
            painter.fillPath(block, base);
    }
    const double start = sweepStart(widget);
    // The stops outside the band equal the base, so the rest of the sweep needs no gradient. With
    // a span of 400 the strip is 120 wide, cut to the exposed area.
    const QRectF strip =
        QRectF(start + kBandStart * span(), 0, (kBandEnd - kBandStart) * span(), widget->height()) & exposed;
    if (strip.isEmpty())
        return;
    painter.save();
    // Intersecting keeps a clip the painter already has; restore then removes the strip for later
    // drawing.
    painter.setClipRect(strip, Qt::IntersectClip);
    const QLinearGradient band = sweep(start, span(), base, overWhite(m_highlight));
    for (const QPainterPath& block : blocks) {
        if (block.controlPointRect().intersects(strip))
            painter.fillPath(block, band);
    }
    painter.restore();
}

void Shimmer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs only while shown, so hidden placeholders cost no repaints; each show starts the sweep
    // from phase 0.
    m_animation->start();
}

void Shimmer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

void paintPlaceholderBlocks(QPainter& painter, const QWidget* widget, const QList<QPainterPath>& blocks,
                            const QRect& exposed) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (const Shimmer* shimmer = Shimmer::of(widget)) {
        shimmer->paintBlocks(painter, widget, blocks, exposed);
        return;
    }
    // Without a Shimmer above, the blocks are plain white and do not move.
    for (const QPainterPath& block : blocks)
        painter.fillPath(block, Qt::white);
}

ContainerBoxWidget::ContainerBoxWidget(std::optional<int> width, std::optional<int> height, BorderRadius radius,
                                       QWidget* parent)
    : QWidget(parent), m_radius(radius) {
    setObjectName(QStringLiteral("containerBox"));
    if (width)
        setFixedWidth(*width);
    else
        setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    if (height)
        setFixedHeight(*height);
}

void ContainerBoxWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintPlaceholderBlocks(painter, this, {roundedBlock(QRectF(rect()), m_radius)}, event->rect());
}

// The highlight is the base colour at zero alpha, which overWhite turns into plain white.
ShimmerBoxWidget::ShimmerBoxWidget(std::optional<int> width, std::optional<int> height, QWidget* parent)
    : Shimmer(QColor::fromRgba(0xFFDCDADA), QColor::fromRgba(0x00DCDADA), parent) {
    setObjectName(QStringLiteral("shimmerBox"));
    // Being a child of this widget, the box finds it as its Shimmer and gets the sweep.
    auto* box = new ContainerBoxWidget(width, height, {}, this);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (width)
        setFixedWidth(*width);
    if (height)
        setFixedHeight(*height);
    setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  height ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
}

void PlaceholderBlocksWidget::paintEvent(QPaintEvent* event) {
    // Animation steps repaint often while the blocks depend on the width alone, so they are laid
    // out again only when it changes. A layoutBlocks that used other state would show stale
    // blocks.
    if (m_blocksWidth != width()) {
        m_blocks = layoutBlocks(width());
        m_blocksWidth = width();
    }
    QPainter painter(this);
    paintPlaceholderBlocks(painter, this, m_blocks, event->rect());
}

CategoryMenuLoadingWidget::CategoryMenuLoadingWidget(QWidget* parent) : PlaceholderBlocksWidget(parent) {
    setObjectName(QStringLiteral("categoryMenuLoading"));
    // Takes whatever size the parent gives; blocks beyond the bottom edge are cut off.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

QList<QPainterPath> CategoryMenuLoadingWidget::layoutBlocks(int width) const {
    // A column 200 wide leaves 184 for blocks; one narrower than the two insets gives zero rather
    // than a negative width.
    const int fullWidth = std::max(0, width - 2 * kColumnInset);
    // Title blocks as wide as the column; the lines of a fixed width, cut to the column.
    const QList<std::pair<int, int>> sizes{{fullWidth, 160}, {fullWidth, 56}, {96, 36}, {96, 36}, {96, 36},
                                           {96, 36},         {fullWidth, 56}, {50, 36}, {50, 36}, {50, 36},
                                           {50, 36},         {50, 36},        {50, 36}, {50, 36}, {50, 36}};
    QList<QPainterPath> blocks;
    int top = kColumnInset;
    for (const auto& [blockWidth, blockHeight] : sizes) {
        blocks.append(roundedBlock(QRectF(kColumnInset, top, std::min(blockWidth, fullWidth), blockHeight),
                                   BorderRadius::circular(kColumnRadius)));
        // Block tops run 8, 178, 244 and so on, each height followed by a gap of 10.
        top += blockHeight + kColumnSpacing;
    }
    return blocks;
}

ListProductMenuLoadingWidget::ListProductMenuLoadingWidget(QWidget* parent) : PlaceholderBlocksWidget(parent) {
    setObjectName(QStringLiteral("listProductMenuLoading"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ListProductMenuLoadingWidget::heightForWidth(int width) const {
    // Must agree with the rows in layoutBlocks. At width 600 a cell is 300 by 136.4, so six rows
    // take 818 and the total is 52 + 8 + 818 = 878.
    const double cardHeight = (width / double(kColumns)) / kCardAspect;
    return kTitleHeight + 2 * kCardMargin + qRound(cardHeight * (kCards / kColumns));
}

QSize ListProductMenuLoadingWidget::sizeHint() const {
    return {600, heightForWidth(600)};
}

QList<QPainterPath> ListProductMenuLoadingWidget::layoutBlocks(int width) const {
    QList<QPainterPath> blocks;
    auto block = [&blocks](const QRectF& rect, const BorderRadius& radius) {
        blocks.append(roundedBlock(rect, radius));
    };
    block(QRectF(kTitleInset, kCardMargin, kTitleWidth, kTitleHeight), {0, 22, 0, 22});

    const double cardWidth = width / double(kColumns);
    const double cardHeight = cardWidth / kCardAspect;
    const double top = kTitleHeight + 2 * kCardMargin;
    for (int index = 0; index < kCards; ++index) {
        // Cells fill row by row, then shrink by the margin on each side. At width 600, index 3 is
        // column 1 of row 1: its cell starts at x = 300, y = 60 + 136.4 = 196.4, and the card
        // inside measures 292 by 128.4.
        const QRectF card =
            QRectF(cardWidth * (index % kColumns), top + cardHeight * (index / kColumns), cardWidth, cardHeight)
                .adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
        // The picture takes three fifths of the card, 175.2 of 292; the other blocks share the
        // 116.8 to its right.
        const double pictureWidth = card.width() * 3 / 5;
        block(QRectF(card.left(), card.top(), pictureWidth, card.height()), {12, 0, 0, 12});
        const QRectF side(card.left() + pictureWidth, card.top(), card.width() - pictureWidth, card.height());
        block(QRectF(side.left(), side.top(), side.width(), 50), {0, 12, 0, 0});
        const double middle = side.top() + (side.height() - 36) / 2;
        block(QRectF(side.left(), middle, std::min(80.0, side.width()), 36), {});
        const double circle = 45;
        // A radius of half the side makes the square a circle, 8 pixels in from the card's bottom
        // right corner.
        block(QRectF(side.right() - 8 - circle, side.bottom() - 8 - circle, circle, circle),
              BorderRadius::circular(circle / 2));
    }
    return blocks;
}
