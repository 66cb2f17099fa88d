/*
 * Draws a disc with the app's initial inside a ring, which is a turning quarter arc while spinning
 * and a full circle otherwise. A timer advances the angle and asks for a repaint; setSpinning
 * starts or stops it, and paintEvent only reads the state.
 */
#include "ui/pages/bootstrap/bootstrap_logo_widget.h"

#include "base/config/app_config.h"
#include "ui/kit/style.h"

#include <QPainter>

namespace {

constexpr int kRingSize = 160;
constexpr int kDiscSize = 120;
constexpr int kLogoInset = 16;
constexpr double kStroke = 4.0;
constexpr int kTickMs = 16;
constexpr int kDegreesPerTick = 6;
// The standard red of the design-system palette.
const QColor kSpinningRed = QColor::fromRgba(0xFFF44336);

} // namespace

BootstrapLogoWidget::BootstrapLogoWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bootstrapLogo"));
    setFixedSize(kRingSize, kRingSize);
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // Six degrees every 16 ms make a turn in 60 ticks, about one second; the remainder keeps
        // the angle from 0 to 354.
        m_angle = (m_angle + kDegreesPerTick) % 360;
        update();
    });
    m_ticker.start();
}

void BootstrapLogoWidget::setSpinning(bool spinning) {
    if (spinning == m_spinning)
        return;
    m_spinning = spinning;
    // The angle is kept when stopping, so the arc resumes where it was.
    if (spinning)
        m_ticker.start();
    else
        m_ticker.stop();
    update();
}

QColor BootstrapLogoWidget::ringColor() const {
    return m_spinning ? kSpinningRed : styleConfig().accentGreen;
}

void BootstrapLogoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Centred: (160 - 120) / 2 = 20, so the disc runs from 20 to 140.
    const QRectF disc((width() - kDiscSize) / 2.0, (height() - kDiscSize) / 2.0, kDiscSize, kDiscSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(styleConfig().accentOrange);
    painter.drawEllipse(disc);

    // The app's initial, white, inside the logo's inset.
    QFont font = painter.font();
    // 120 - 4 * 16 gives letters of 56 pixels, within a text box of 88.
    font.setPixelSize(kDiscSize - 4 * kLogoInset);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(disc.adjusted(kLogoInset, kLogoInset, -kLogoInset, -kLogoInset), Qt::AlignCenter,
                     appConfig().name.left(1));

    QPen pen(ringColor(), kStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke lies half on each side of its path, so without this inset of 2 the widget's edge
    // would cut off the outer half.
    const QRectF ring = QRectF(rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The minus
    // turns the arc clockwise: an angle of 90 starts it at six o'clock.
    if (m_spinning)
        painter.drawArc(ring, -m_angle * 16, 90 * 16);
    else
        painter.drawEllipse(ring);
}
