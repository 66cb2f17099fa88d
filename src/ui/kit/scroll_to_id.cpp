/*
 * Translates between section ids and scroll offsets by adding up the measured heights of the
 * sections in list order. ScrollToId does the sums and asks ScrollController to move; the
 * controller works on whichever scroll bar was attached last. Both hold guarded pointers, so a
 * destroyed bar or controller reads as not attached. Moves need a bar attached and a measure
 * function set first.
 */
#include "ui/kit/scroll_to_id.h"

#include "base/logging/log_categories.h"

#include <QScrollBar>
#include <QVariantAnimation>

namespace {

constexpr int kAnimateMs = 10;

// Counts from 1, so the default key 0 never names a section made by fromWithout.
quint64 nextKey() {
    static quint64 key = 0;
    return ++key;
}

} // namespace

double ScrollController::offset() const {
    return m_bar ? m_bar->value() : 0;
}

double ScrollController::maxScrollExtent() const {
    return m_bar ? m_bar->maximum() : 0;
}

void ScrollController::jumpTo(double offset) {
    // A running animation would overwrite the jump at its next step.
    if (m_animation)
        m_animation->stop();
    if (m_bar)
        m_bar->setValue(qRound(offset));
}

void ScrollController::animateTo(double offset, int durationMs, const QEasingCurve& curve) {
    if (!m_bar)
        return;
    if (m_animation)
        m_animation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(double(m_bar->value()));
    animation->setEndValue(offset);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_bar)
            m_bar->setValue(qRound(value.toDouble()));
    });
    m_animation = animation;
    // The animation deletes itself once stopped, which also clears the guarded pointer to it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScrollController::attach(QScrollBar* bar) {
    // Without this the former bar would go on emitting offsetChanged.
    if (m_bar)
        disconnect(m_bar, nullptr, this, nullptr);
    m_bar = bar;
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) { Q_EMIT offsetChanged(value); });
}

ScrollContentWithKey ScrollContentWithKey::fromWithout(const ScrollContent& content) {
    return {content.id, content.child, content.extent, nextKey()};
}

ScrollToId::ScrollToId(ScrollController* scrollController) : m_scrollController(scrollController) {}

QEasingCurve ScrollToId::easeCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// A section that is not laid out counts as zero height.
double ScrollToId::extentOf(const ScrollContentWithKey& section) const {
    if (!m_measure)
        return 0;
    return m_measure(section).value_or(0);
}

std::optional<QString> ScrollToId::idPosition() const {
    if (!m_scrollController || !m_scrollController->hasClients())
        return std::nullopt;
    const double offset = m_scrollController->offset();
    double sum = 0;
    std::optional<QString> reached;
    for (const ScrollContentWithKey& section : m_scrollContentsList) {
        // `sum` is the end of this section. With heights 300 and 200, offset 290 and mark depth
        // 20, the first ends at 300, beyond 290 but not beyond 310, so it is only remembered; the
        // second ends at 500 and is returned. If no later section qualifies, the remembered one
        // stands.
        sum += extentOf(section);
        if (sum <= offset)
            continue;
        // The first section in view, unless only a sliver of it shows and another follows.
        if (!reached)
            reached = section.id;
        if (sum > offset + m_markDepth)
            return section.id;
    }
    return reached;
}

std::optional<double> ScrollToId::targetOf(const QString& id) const {
    double target = 0;
    for (const ScrollContentWithKey& section : m_scrollContentsList) {
        if (section.id == id) {
            if (!m_scrollController || !m_scrollController->hasClients()) {
                qCDebug(lcUi) << "ScrollToId: no list attached to scroll to" << id;
                return std::nullopt;
            }
            const double maximum = m_scrollController->maxScrollExtent();
            // A section near the end cannot reach the top, so the list's maximum is used instead.
            return target >= maximum ? maximum : target;
        }
        target += extentOf(section);
    }
    return std::nullopt;
}

void ScrollToId::jumpTo(const QString& id) {
    if (const auto target = targetOf(id))
        m_scrollController->jumpTo(*target);
}

void ScrollToId::animateTo(const QString& id) {
    if (const auto target = targetOf(id))
        m_scrollController->animateTo(*target, kAnimateMs, easeCurve());
}
