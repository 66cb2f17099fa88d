#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>

#include <optional>

// The pictures of the product tiles, decoded at the size they are drawn and kept on disk by the shared
// network image loader. A picture is asked for only when a tile that shows it is painted; the decoded ones
// stay in memory up to a bound, the least recently drawn going first (and read again from disk when needed).
class ProductImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 48 * 1024 * 1024;
    explicit ProductImageCache(qint64 maxBytes = kMaxBytes, QObject* parent = nullptr);

    enum class Status { loading, ready, failed };
    struct Entry {
        Status status = Status::loading;
        QImage image;
    };

    // The picture at `url` decoded to cover `size` (device pixels); starts loading it on the first ask.
    // An empty address fails at once.
    Entry image(const QString& url, QSize size);
    // Bytes of the decoded pictures held.
    qint64 heldBytes() const { return m_entries.totalCost(); }

Q_SIGNALS:
    // A picture arrived or failed: the tiles that show it must be painted again.
    void imageChanged(const QString& url);

private:
    static QString keyOf(const QString& url, QSize size);

    void store(const QString& key, Entry entry);

    QCache<QString, Entry> m_entries;
};
