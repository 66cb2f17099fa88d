/*
 * Answers a paint at once with what is known of a picture and fetches the rest behind it. On a
 * miss a loading entry is stored and the shared loader started; its callback replaces the entry
 * with a shaped pixmap or a failure, then signals the address. A listener that asks again with the
 * same address, size, ratio and corners finds that entry.
 */
#include "ui/pages/menu/product_image_cache.h"

#include "ui/kit/network_image_loader.h"

#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace {

// The address is appended rather than passed to arg(), so percent escapes in it cannot be taken
// for placeholders.
QString pictureKey(const QString& url, QSize size, double ratio, const BorderRadius& corners) {
    return QStringLiteral("%1x%2@%3/%4,%5,%6,%7|")
               .arg(size.width())
               .arg(size.height())
               .arg(ratio)
               .arg(corners.topLeft)
               .arg(corners.topRight)
               .arg(corners.bottomRight)
               .arg(corners.bottomLeft) +
           url;
}

} // namespace

ProductImageCache::ProductImageCache(qint64 maxBytes, QObject* parent) : QObject(parent), m_entries(maxBytes) {}

ProductImageCache::Entry ProductImageCache::image(const QString& url, QSize size, double devicePixelRatio,
                                                  const BorderRadius& corners) {
    if (url.trimmed().isEmpty())
        return {Status::failed, {}};
    const QString key = pictureKey(url, size, devicePixelRatio, corners);
    if (const Entry* found = m_entries.object(key))
        return *found;
    // Stored before the load starts, so that repaints meanwhile start no second load and an answer
    // given during the call is not overwritten.
    store(key, {});
    NetworkImageLoader::instance().load(
        QUrl(url), size, NetworkImageLoader::Caching::diskAndMemory, this,
        [this, key, url, size, devicePixelRatio, corners](const QImage& image) {
            // A failure is kept too, so the address is not loaded again until its entry is
            // evicted.
            if (image.isNull())
                store(key, {Status::failed, {}});
            else
                store(key, {Status::ready, shaped(image, size, devicePixelRatio, corners)});
            Q_EMIT imageChanged(url);
        });
    return {};
}

QPixmap ProductImageCache::shaped(const QImage& decoded, QSize size, double devicePixelRatio,
                                  const BorderRadius& corners) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!decoded.isNull() && !size.isEmpty()) {
        const QSizeF source = decoded.size();
        // The larger factor covers the target: 400x300 into 200x200 gives max(0.5, 0.667), so
        // 300x300 of the source is shown, from x = 50.
        const double scale = std::max(size.width() / source.width(), size.height() / source.height());
        const QSizeF shown = QSizeF(size) / scale;
        const QRectF from(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
        // The canvas counts in device pixels until its ratio is set below, so logical radii are
        // multiplied: 12 becomes 24 at ratio 2.
        const BorderRadius device{corners.topLeft * devicePixelRatio, corners.topRight * devicePixelRatio,
                                  corners.bottomRight * devicePixelRatio, corners.bottomLeft * devicePixelRatio};
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(RoundedRectangleBorder{device}.path(QRectF(QPointF(), QSizeF(size))));
        painter.drawImage(QRectF(QPointF(), QSizeF(size)), decoded, from);
    }
    QPixmap picture = QPixmap::fromImage(std::move(canvas));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

void ProductImageCache::store(const QString& key, Entry entry) {
    // Only shaped pictures weigh: the entries of pictures on their way or missing are tiny.
    const qsizetype cost = qsizetype(entry.picture.width()) * entry.picture.height() * entry.picture.depth() / 8;
    m_entries.insert(key, new Entry(std::move(entry)), cost);
}
