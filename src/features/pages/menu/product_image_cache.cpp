/*
 * Looks pictures up in a map by address and size and hands misses to the network loader, whose
 * callback replaces the entry and signals the address.
 */
#include "features/pages/menu/product_image_cache.h"

#include "features/widgets/network_image_loader.h"

#include <QPointer>
#include <QUrl>

QString ProductImageCache::keyOf(const QString& url, QSize size) {
    return QStringLiteral("%1x%2|").arg(size.width()).arg(size.height()) + url;
}

ProductImageCache::Entry ProductImageCache::image(const QString& url, QSize size) {
    if (url.trimmed().isEmpty())
        return {Status::failed, {}};
    const QString key = keyOf(url, size);
    if (const auto found = m_entries.constFind(key); found != m_entries.cend())
        return *found;
    // Stored before the load starts, so later paints find this entry and start no second load.
    m_entries.insert(key, {});
    NetworkImageLoader::instance().load(
        QUrl(url), size, NetworkImageLoader::Caching::diskAndMemory, this, [this, key, url](const QImage& image) {
            // Stored before the signal, so a repaint it causes finds the result. Failures stay in
            // the map too and are not asked for again.
            m_entries.insert(key, {image.isNull() ? Status::failed : Status::ready, image});
            Q_EMIT imageChanged(url);
        });
    return {};
}

qint64 ProductImageCache::heldBytes() const {
    qint64 bytes = 0;
    for (const Entry& entry : m_entries)
        bytes += entry.image.sizeInBytes();
    return bytes;
}
