/*
 * Encodes a text into a grid of dark and light modules once, in setData(), and paints that grid at
 * whatever size the widget has. The three finder patterns take the style's main colour, darkened
 * if needed, and the other dark modules are black. A text that cannot be encoded leaves zero
 * modules and a plain white square.
 */
#include "ui/kit/qr_code_view.h"

#include "ui/kit/style.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace {

// In pixels on each side, whereas the finder size below is in modules.
constexpr int kQuietZone = 10;
constexpr int kFinderSize = 7;
// Finder modules must be darker than this grey level for readers to find a dense code reliably; the default
// orange (level 185) is not.
constexpr int kDarkestLightness = 100;

// The colour itself, or, when it is too light, the shade of it (same hue) that is just dark enough.
QColor readableShade(const QColor& colour) {
    const int grey = qGray(colour.rgb());
    if (grey < kDarkestLightness)
        return colour;
    // Scales all channels alike to keep the hue: grey level 185 gives 99/185, about 0.54, which
    // brings it down to about 99.
    const double factor = double(kDarkestLightness - 1) / grey;
    return QColor::fromRgbF(float(colour.redF() * factor), float(colour.greenF() * factor),
                            float(colour.blueF() * factor));
}

} // namespace

QrCodeView::QrCodeView(const QString& data, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qrCodeView"));
    setFixedSize(kDefaultSide, kDefaultSide);
    setData(data);
    // Repainting is enough, as the colour is read anew in each paintEvent().
    connect(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged, this, qOverload<>(&QWidget::update));
}

void QrCodeView::setData(const QString& data) {
    m_data = data;
    const QByteArray bytes = data.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the bytes.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    m_modules = code ? code->width : 0;
    m_dark.assign(size_t(m_modules) * size_t(m_modules), false);
    // The lowest bit of each module's byte tells dark from light; the other bits describe its
    // role.
    for (size_t i = 0; i < m_dark.size(); ++i)
        m_dark[i] = code->data[i] & 1;
    update();
}

bool QrCodeView::inFinderPattern(int x, int y) const {
    const bool left = x < kFinderSize;
    const bool top = y < kFinderSize;
    const bool right = x >= m_modules - kFinderSize;
    const bool bottom = y >= m_modules - kFinderSize;
    // The bottom right corner has no finder pattern.
    return (left && top) || (right && top) || (left && bottom);
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    painter.fillRect(square, Qt::white);
    if (m_modules == 0)
        return;
    const double module = double(side - 2 * kQuietZone) / m_modules;
    const QColor finderColor = readableShade(CustomStyle::mainColor);
    // Rounds edges rather than widths, so neighbours meet without gaps or overlaps. With side 200
    // and 21 modules a module is 8.57 pixels: edges fall at 0, 9, 17 and 26 past the quiet zone,
    // giving widths 9, 8 and 9.
    const auto edge = [&](int origin, int index) {
        return origin + kQuietZone + int(std::lround(index * module));
    };
    for (int y = 0; y < m_modules; ++y) {
        for (int x = 0; x < m_modules; ++x) {
            if (!isDark(x, y))
                continue;
            // QRect includes its bottom right corner, so each cell ends one pixel before the next
            // edge.
            const QRect cell(QPoint(edge(square.left(), x), edge(square.top(), y)),
                             QPoint(edge(square.left(), x + 1) - 1, edge(square.top(), y + 1) - 1));
            painter.fillRect(cell, inFinderPattern(x, y) ? finderColor : QColor(Qt::black));
        }
    }
}
