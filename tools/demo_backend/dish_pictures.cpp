#include "dish_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace demo {

QByteArray DishPictures::png(qint64 productId, qint64 categoryId) {
    if (const auto found = cache_.constFind(productId); found != cache_.cend())
        return *found;
    constexpr int kSize = 160;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    const int hue = int((categoryId * 37) % 360);
    image.fill(QColor::fromHsv(hue, 60, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QPointF(kSize / 2.0, kSize / 2.0), kSize * 0.42, kSize * 0.42);
    painter.setBrush(QColor::fromHsv(hue, 170, 200));
    painter.drawEllipse(QPointF(kSize / 2.0, kSize / 2.0), kSize * 0.3, kSize * 0.3);
    // A few garnishes, placed by the product id so each dish looks a little different.
    painter.setBrush(QColor::fromHsv((hue + 120) % 360, 180, 170));
    for (int i = 0; i < 3 + int(productId % 4); ++i) {
        const double angle = (productId * 13 + i * 71) % 360 * 3.14159 / 180;
        painter.drawEllipse(
            QPointF(kSize / 2.0 + std::cos(angle) * kSize * 0.16, kSize / 2.0 + std::sin(angle) * kSize * 0.16),
            kSize * 0.05, kSize * 0.05);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    cache_.insert(productId, bytes);
    return bytes;
}

} // namespace demo
