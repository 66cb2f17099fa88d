#include "ui/pages/menu/product_image_cache.h"

#include "ui/kit/network_image_loader.h"

#include <QUrl>

ProductImageCache::ProductImageCache(qint64 maxBytes, QObject* parent) : QObject(parent), m_entries(maxBytes) {}

QString ProductImageCache::keyOf(const QString& url, QSize size) {
    return QStringLiteral("%1x%2|").arg(size.width()).arg(size.height()) + url;
}

ProductImageCache::Entry ProductImageCache::image(const QString& url, QSize size) {
    if (url.trimmed().isEmpty())
        return {Status::failed, {}};
    const QString key = keyOf(url, size);
    if (const Entry* found = m_entries.object(key))
        return *found;
    store(key, {});
    NetworkImageLoader::instance().load(QUrl(url), size, NetworkImageLoader::Caching::diskAndMemory, this,
                                        [this, key, url](const QImage& image) {
                                            store(key, {image.isNull() ? Status::failed : Status::ready, image});
                                            Q_EMIT imageChanged(url);
                                        });
    return {};
}

void ProductImageCache::store(const QString& key, Entry entry) {
    // Only decoded pictures weigh: the entries of pictures on their way or missing are tiny.
    const qsizetype cost = entry.image.sizeInBytes();
    m_entries.insert(key, new Entry(std::move(entry)), cost);
}
