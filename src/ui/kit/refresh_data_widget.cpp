/*
 * Turns drags past the content's ends and wheel turns at its edges into one pull value, which
 * places the badge and decides whether a refresh starts. The event filter on the viewport feeds
 * setPull, the one place that changes the pull, so the badge's turn, visibility and position stay
 * in step with it. A pull ends in release, called when the scroller leaves its drag or the wheel
 * timer runs out. The scroller is set up on show, so drags count only from then on.
 */
#include "ui/kit/refresh_data_widget.h"

#include "ui/kit/app_icons.h"
#include "ui/kit/style.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kBadgeSize = 40;
// Gap between the edge and the badge at full pull.
constexpr int kBadgeRest = 40;
// Pixels a wheel notch pulls.
constexpr double kWheelNotchPixels = 40;

// The round badge with the refresh icon, turned by the pull.
class RefreshBadge : public QWidget {
public:
    explicit RefreshBadge(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("refreshBadge"));
        setFixedSize(kBadgeSize + 8, kBadgeSize + 8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setProgress(double progress) {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(4, 4, kBadgeSize, kBadgeSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 28));
        painter.drawEllipse(disc.translated(0, 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        // With the origin at the disc's centre the icon turns about its own middle; the turn stops
        // growing at 1.5 thresholds, 405 degrees.
        painter.translate(disc.center());
        painter.rotate(270 * std::min(m_progress, 1.5));
        painter.setOpacity(std::clamp(m_progress, 0.35, 1.0));
        const QPixmap icon = appIconPixmap(AppIcon::refresh, CustomStyle::mainColor, 24);
        painter.drawPixmap(QPointF(-12, -12), icon);
    }

private:
    double m_progress = 0;
};

} // namespace

RefreshDataWidget::RefreshDataWidget(QAbstractScrollArea* content, std::function<void()> onRefresh, RefreshEdge edge,
                                     QWidget* parent)
    : QWidget(parent), m_content(content), m_onRefresh(std::move(onRefresh)), m_edge(edge),
      m_badge(new RefreshBadge(this)) {
    setObjectName(QStringLiteral("refreshData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Adding the content can stack it over the badge, which floats outside the layout.
    m_badge->raise();
    content->viewport()->installEventFilter(this);
    m_wheelRest.setSingleShot(true);
    m_wheelRest.setInterval(kWheelRestMs);
    connect(&m_wheelRest, &QTimer::timeout, this, &RefreshDataWidget::release);
}

double RefreshDataWidget::threshold() const {
    // The floor of 1 keeps setPull from dividing by zero; a viewport 600 high gives 100.
    return std::max(1, m_content->viewport()->height()) / 6.0;
}

bool RefreshDataWidget::isArmed() const {
    return m_pull >= threshold();
}

void RefreshDataWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    prepareScroller();
}

// Lets the content be dragged past its ends, so a pull can be seen and measured.
void RefreshDataWidget::prepareScroller() {
    QWidget* viewport = m_content->viewport();
    if (QScroller::grabbedGesture(viewport) == Qt::GestureType(0))
        QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    // Overshoot stays on even for content too short to scroll, which could not be pulled
    // otherwise.
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    // A drag may overshoot by up to half the viewport, well past the sixth that arms; a flick's
    // momentum, with the factor 0.0, may not.
    properties.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.5);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    scroller->setScrollerProperties(properties);
    // Each show comes through here, and a second connection would call release twice per change.
    if (m_scroller == scroller)
        return;
    m_scroller = scroller;
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state != QScroller::Dragging && state != QScroller::Pressed)
            release();
    });
}

bool RefreshDataWidget::atEdge(bool leading) const {
    const QScrollBar* bar = m_content->verticalScrollBar();
    return leading ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum();
}

bool RefreshDataWidget::edgeAllowed(bool leading) const {
    return m_edge == RefreshEdge::both || (leading ? m_edge == RefreshEdge::leading : m_edge == RefreshEdge::trailing);
}

bool RefreshDataWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_content->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Scroll) {
        const auto* scroll = static_cast<QScrollEvent*>(event);
        const double overshoot = scroll->overshootDistance().y();
        const bool leading = overshoot < 0;
        // Only a drag pulls, as the spring back after letting go reports overshoot too. A return
        // to zero cancels the pull, except while the wheel timer runs: a wheel pull has no
        // overshoot of its own.
        if (m_scroller && m_scroller->state() == QScroller::Dragging && overshoot != 0 && edgeAllowed(leading))
            setPull(std::abs(overshoot), leading);
        else if (overshoot == 0 && m_pull > 0 && m_wheelRest.isActive() == false)
            setPull(0, m_pullAtLeading);
    } else if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Without pixel deltas a notch of 120 counts as 40 pixels, so at a threshold of 100 the
        // third notch arms.
        const double delta = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y()
                                                           : wheel->angleDelta().y() / 120.0 * kWheelNotchPixels;
        const bool leading = delta > 0;
        if (delta != 0 && edgeAllowed(leading) && atEdge(leading)) {
            // Turns towards the same edge add up; a change of edge starts again from zero.
            setPull((m_pull > 0 && m_pullAtLeading == leading ? m_pull : 0) + std::abs(delta), leading);
            m_wheelRest.start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RefreshDataWidget::setPull(double pull, bool leading) {
    m_pull = pull;
    m_pullAtLeading = leading;
    static_cast<RefreshBadge*>(m_badge)->setProgress(pull / threshold());
    m_badge->setVisible(pull > 0);
    placeBadge();
}

void RefreshDataWidget::release() {
    if (m_pull <= 0)
        return;
    // Read before setPull clears it. With the pull cleared first, the receivers of the signal and
    // the action find none, and a repeated release returns at once.
    const bool armed = isArmed();
    m_wheelRest.stop();
    setPull(0, m_pullAtLeading);
    if (!armed)
        return;
    Q_EMIT refreshStarted();
    if (m_onRefresh)
        m_onRefresh();
}

void RefreshDataWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void RefreshDataWidget::placeBadge() {
    const double progress = std::min(1.0, m_pull / threshold());
    // For a badge 48 high, no pull gives -48 (just outside), half the threshold -4, and the
    // threshold or more 40. At the trailing edge the same travel is measured up from the bottom.
    const int travel = qRound(progress * (kBadgeRest + m_badge->height())) - m_badge->height();
    const int x = (width() - m_badge->width()) / 2;
    const int y = m_pullAtLeading ? travel : height() - m_badge->height() - travel;
    m_badge->move(x, y);
    m_badge->raise();
}
