#include "ui/kit/shimmer.h"

#include <QHBoxLayout>
#include <QLinearGradient>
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
constexpr double kCardAspect = 2.2;
constexpr int kCardMargin = 4;

QPainterPath roundedBlock(const QRectF& rect, const BorderRadius& radius) {
    return RoundedRectangleBorder{radius}.path(rect);
}

} // namespace

Shimmer::Shimmer(QColor base, QColor highlight, QWidget* parent)
    : QWidget(parent), m_base(base), m_highlight(highlight), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("shimmer"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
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

Shimmer* Shimmer::of(const QWidget* widget) {
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* shimmer = qobject_cast<Shimmer*>(ancestor))
            return shimmer;
    }
    return nullptr;
}

void Shimmer::paintBlock(QPainter& painter, const QWidget* widget, const QPainterPath& block) const {
    painter.fillPath(block, Qt::white);
    const double span = std::max(1, width());
    const double start = -span + m_phase * 2 * span;
    const double offset = widget->mapTo(this, QPoint(0, 0)).x();
    QLinearGradient gradient(start - offset, 0, start + span - offset, 0);
    gradient.setColorAt(0, m_base);
    gradient.setColorAt(kBandStart, m_base);
    gradient.setColorAt(kBandMiddle, m_highlight);
    gradient.setColorAt(kBandEnd, m_base);
    gradient.setColorAt(1, m_base);
    painter.fillPath(block, gradient);
}

void Shimmer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void Shimmer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

void paintPlaceholderBlock(QPainter& painter, const QWidget* widget, const QPainterPath& block) {
    if (const Shimmer* shimmer = Shimmer::of(widget))
        shimmer->paintBlock(painter, widget, block);
    else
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

void ContainerBoxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPlaceholderBlock(painter, this, roundedBlock(QRectF(rect()), m_radius));
}

ShimmerBoxWidget::ShimmerBoxWidget(std::optional<int> width, std::optional<int> height, QWidget* parent)
    : Shimmer(QColor::fromRgba(0xFFDCDADA), QColor::fromRgba(0x00DCDADA), parent) {
    setObjectName(QStringLiteral("shimmerBox"));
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

ListProductMenuLoadingWidget::ListProductMenuLoadingWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("listProductMenuLoading"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ListProductMenuLoadingWidget::heightForWidth(int width) const {
    const double cardHeight = (width / double(kColumns)) / kCardAspect;
    return kTitleHeight + 2 * kCardMargin + qRound(cardHeight * (kCards / kColumns));
}

QSize ListProductMenuLoadingWidget::sizeHint() const {
    return {600, heightForWidth(600)};
}

void ListProductMenuLoadingWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto block = [&](const QRectF& rect, const BorderRadius& radius) {
        paintPlaceholderBlock(painter, this, roundedBlock(rect, radius));
    };
    block(QRectF(kTitleInset, kCardMargin, kTitleWidth, kTitleHeight), {0, 22, 0, 22});

    const double cardWidth = width() / double(kColumns);
    const double cardHeight = cardWidth / kCardAspect;
    const double top = kTitleHeight + 2 * kCardMargin;
    for (int index = 0; index < kCards; ++index) {
        const QRectF card =
            QRectF(cardWidth * (index % kColumns), top + cardHeight * (index / kColumns), cardWidth, cardHeight)
                .adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
        const double pictureWidth = card.width() * 3 / 5;
        block(QRectF(card.left(), card.top(), pictureWidth, card.height()), {12, 0, 0, 12});
        const QRectF side(card.left() + pictureWidth, card.top(), card.width() - pictureWidth, card.height());
        block(QRectF(side.left(), side.top(), side.width(), 50), {0, 12, 0, 0});
        const double middle = side.top() + (side.height() - 36) / 2;
        block(QRectF(side.left(), middle, std::min(80.0, side.width()), 36), {});
        const double circle = 45;
        block(QRectF(side.right() - 8 - circle, side.bottom() - 8 - circle, circle, circle),
              BorderRadius::circular(circle / 2));
    }
}
