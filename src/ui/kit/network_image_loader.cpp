/*
 * Answers a request from memory when the picture was already decoded for that size, otherwise
 * through a network request, for which the disk cache may supply the bytes. load() files the
 * caller as a waiter under a key, and finish() decodes the reply, keeps the result and calls the
 * waiters of that key. Requests without caching skip both caches and get a key of their own, so
 * they share nothing.
 */
#include "ui/kit/network_image_loader.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {

constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
// Memory cache budget in kilobytes.
constexpr int kMemoryKilobytes = 96 * 1024;

} // namespace

NetworkImageLoader& NetworkImageLoader::instance() {
    // Never deleted, so its network objects are not torn down among the statics after the
    // application object is gone.
    static auto* loader = new NetworkImageLoader;
    return *loader;
}

NetworkImageLoader::NetworkImageLoader() : m_manager(new QNetworkAccessManager(this)), m_memory(kMemoryKilobytes) {
    auto* cache = new QNetworkDiskCache(this);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/network_images");
    QDir().mkpath(folder);
    cache->setCacheDirectory(folder);
    cache->setMaximumCacheSize(kDiskCacheBytes);
    m_manager->setCache(cache);
}

void NetworkImageLoader::clearMemory() {
    m_memory.clear();
}

QString NetworkImageLoader::keyOf(const QUrl& url, QSize decodeSize, Caching caching) {
    return QStringLiteral("%1|%2x%3|%4")
        .arg(url.toString())
        .arg(decodeSize.width())
        .arg(decodeSize.height())
        .arg(int(caching));
}

QSize NetworkImageLoader::decodedSize(QSize original, QSize box) {
    if (!original.isValid() || original.isEmpty() || (box.width() <= 0 && box.height() <= 0))
        return original;
    const double byWidth = box.width() > 0 ? double(box.width()) / original.width() : 0;
    const double byHeight = box.height() > 0 ? double(box.height()) / original.height() : 0;
    // The larger factor covers both sides, and the cap at 1 prevents enlarging: 1000x500 for a
    // 200x200 box gives 0.2 and 0.4, so 400x200. A side left at 0 gives factor 0, so the other
    // side decides.
    const double factor = std::min(1.0, std::max(byWidth, byHeight));
    return {std::max(1, qRound(original.width() * factor)), std::max(1, qRound(original.height() * factor))};
}

void NetworkImageLoader::load(const QUrl& url, QSize decodeSize, Caching caching, QObject* receiver, Done done) {
    static quint64 uncached = 0;
    // A picture loaded without cache is fetched for each caller.
    const QString key =
        caching == Caching::none ? QStringLiteral("uncached|%1").arg(++uncached) : keyOf(url, decodeSize, caching);
    if (caching == Caching::diskAndMemory) {
        if (const QImage* cached = m_memory.object(key)) {
            const QImage image = *cached;
            // Queued, so `done` does not run inside load(). The lambda holds its own image because
            // the cache may drop the entry before then.
            QMetaObject::invokeMethod(
                receiver, [done = std::move(done), image] { done(image); }, Qt::QueuedConnection);
            return;
        }
    }
    auto& waiters = m_waiting[key];
    waiters.append({receiver, std::move(done)});
    // Only the first waiter under a key starts a fetch; later ones are answered by the same
    // finish().
    if (waiters.size() > 1)
        return;
    QNetworkRequest request(url);
    if (caching == Caching::diskAndMemory) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    } else {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }
    QNetworkReply* reply = m_manager->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [this, key, reply, decodeSize, caching] { finish(key, reply, decodeSize, caching); });
}

void NetworkImageLoader::finish(const QString& key, QNetworkReply* reply, QSize decodeSize, Caching caching) {
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        QBuffer buffer;
        buffer.setData(reply->readAll());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        // Set before read(), which then yields the reduced picture directly. If the format cannot
        // tell its size beforehand, the invalid size leaves scaling off.
        if (decodeSize.width() > 0 || decodeSize.height() > 0)
            reader.setScaledSize(decodedSize(reader.size(), decodeSize));
        image = reader.read();
    }
    // The cost is in kilobytes like the budget, and at least 1 so that tiny pictures count too. A
    // failed picture is not stored, so a later request tries again.
    if (!image.isNull() && caching == Caching::diskAndMemory)
        m_memory.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    // Taken out before the calls: a callback may call load() with the same key, which must start a
    // new fetch instead of joining a finished one.
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& waiter : waiters) {
        if (waiter.receiver)
            waiter.done(image);
    }
}
