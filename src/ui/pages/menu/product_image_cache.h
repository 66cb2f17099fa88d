#pragma once

#include "ui/kit/style.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>

// The pictures of the product tiles, kept as the tiles draw them: decoded (and on disk) by the shared network
// image loader, then cropped once to the size they are drawn at, their corners rounded, so a paint only copies
// them. A picture is asked for only when a tile that shows it is painted; the shaped ones stay in memory up to a
// bound, the least recently drawn going first (and read again from disk when needed).
class ProductImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 48 * 1024 * 1024;
    explicit ProductImageCache(qint64 maxBytes = kMaxBytes, QObject* parent = nullptr);

    enum class Status { loading, ready, failed };
    struct Entry {
        Status status = Status::loading;
        // When ready: `size` device pixels at the asked pixel ratio, in the format the screen is painted in.
        QPixmap picture;
    };

    // The picture at `url` cropped about its centre to cover `size` (device pixels), with its corners rounded
    // (logical pixels); starts loading it on the first ask. An empty address fails at once.
    Entry image(const QString& url, QSize size, double devicePixelRatio = 1.0, const BorderRadius& corners = {});
    // Bytes of the pictures held.
    qint64 heldBytes() const { return m_entries.totalCost(); }

    // A decoded picture as a tile shows it: cropped about its centre to cover `size`, its corners rounded.
    static QPixmap shaped(const QImage& decoded, QSize size, double devicePixelRatio, const BorderRadius& corners);

Q_SIGNALS:
    // A picture arrived or failed: the tiles that show it must be painted again.
    void imageChanged(const QString& url);

private:
    void store(const QString& key, Entry entry);

    QCache<QString, Entry> m_entries;
};
