/*
 * Draws two looping wait indicators, a turning ring and a wheel of fading ticks, and builds small
 * widgets that set one of them above or beside a text. An indicator's motion comes from its
 * looping animation alone: a new value requests a repaint, and paintEvent turns the current value
 * into angles and opacities. The show and hide events start and stop the animation, so a hidden
 * indicator causes no repaints. The composed widgets just lay out an indicator and a label.
 */
#include "ui/kit/loading_widgets.h"

#include "base/l10n/l10n.h"
#include "ui/kit/style.h"
#include "ui/kit/translated.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Also the end value of the tick animation, so one unit of the animated value is one tick, about
// 83 ms of the 1000 ms turn.
constexpr int kTicks = 12;

// The animation is a child of the owner and is deleted with it. It is returned stopped; the owner
// starts it when shown.
QVariantAnimation* loopingAnimation(QWidget* owner, int durationMs, double end) {
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(end);
    animation->setDuration(durationMs);
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    return animation;
}

QLabel* textLabel(QWidget* parent, const QString& style) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("loadingText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style));
    return label;
}

} // namespace

CircularSpinner::CircularSpinner(int diameter, double stroke, QWidget* parent)
    : QWidget(parent), m_stroke(stroke), m_animation(loopingAnimation(this, 1100, 360.0)) {
    setObjectName(QStringLiteral("circularSpinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CircularSpinner::setColor(std::optional<QColor> color) {
    m_color = color;
    update();
}

bool CircularSpinner::isSpinning() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void CircularSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(CustomStyle::mainColor);
    // The pen is centred on its path, so the ring is inset by half a stroke; otherwise its outer
    // half would be cut off at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(m_stroke / 2, m_stroke / 2, -m_stroke / 2, -m_stroke / 2);
    QColor track = color;
    track.setAlphaF(0.15 * color.alphaF());
    painter.setPen(QPen(track, m_stroke));
    painter.drawEllipse(ring);
    const double angle = m_animation->currentValue().toDouble();
    // The arc breathes between a quarter and three quarters of the ring while it turns.
    const double sweep = 90 + 180 * (0.5 + 0.5 * std::sin(angle * M_PI / 180.0));
    painter.setPen(QPen(color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so 90 is the
    // top and negative spans run clockwise. Doubling the angle gives two whole turns a loop, which
    // hides the jump from 360 back to 0. At angle 90 the arc starts at the bottom and spans 270
    // degrees.
    painter.drawArc(ring, int((90 - 2 * angle) * 16), int(-sweep * 16));
}

void CircularSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

ActivityIndicator::ActivityIndicator(double radius, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_animation(loopingAnimation(this, 1000, double(kTicks))) {
    setObjectName(QStringLiteral("activityIndicator"));
    const int side = qRound(2 * radius);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    // The value reaches 12 at the end of a loop; the remainder folds that back to tick 0.
    const int head = int(m_animation->currentValue().toDouble()) % kTicks;
    const double width = m_radius / 4.5;
    for (int i = 0; i < kTicks; ++i) {
        // Steps since the head passed this tick; adding kTicks keeps the remainder from going
        // negative. With the head at 2, tick 5 has age 9 and an alpha of about 0.43.
        const int age = (head - i + kTicks) % kTicks;
        QColor tick = QColor::fromRgba(0xFF757575);
        tick.setAlphaF(1.0 - 0.7 * age / double(kTicks - 1));
        painter.save();
        painter.rotate(i * 360.0 / kTicks);
        painter.setPen(QPen(tick, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -m_radius * 0.5), QPointF(0, -m_radius + width / 2));
        painter.restore();
    }
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

AppLoadingSimpleWidget::AppLoadingSimpleWidget(std::optional<LocalText> text, QWidget* parent)
    : QWidget(parent), m_text(textLabel(this, styleConfig().textRegular.css())) {
    setObjectName(QStringLiteral("appLoadingSimple"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new CircularSpinner(36, 4, this), 0, Qt::AlignHCenter);
    column->addWidget(m_text);
    column->addStretch(1);
    // The closure holds its own copy of the optional text, as the parameter is gone once the
    // constructor returns.
    bindTexts(this, [this, text] { m_text->setText(text ? text->text() : S::current().loading_data()); });
}

QString AppLoadingSimpleWidget::text() const {
    return m_text->text();
}

AppLoadingLineWidget::AppLoadingLineWidget(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appLoadingLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addStretch(1);
    row->addWidget(new ActivityIndicator(16, this));
    auto* label = textLabel(this, styleConfig().textRegular.css());
    label->setText(text);
    row->addWidget(label);
    row->addStretch(1);
}

AppSimpleLoadingWidget::AppSimpleLoadingWidget(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appSimpleLoading"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(new CircularSpinner(36, 4, this), 0, Qt::AlignHCenter);
    auto* label = textLabel(this, QString());
    label->setText(text);
    column->addWidget(label);
    // Maximum makes the size hint the upper limit of the height, so a layout with room to spare
    // does not stretch the widget.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}
