#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>

#include <optional>

// The pictures of the product tiles, decoded at the size they are drawn and kept on disk by the shared
// network image loader. A picture is asked for only when a tile that shows it is painted.
class ProductImageCache : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Status { loading, ready, failed };
    struct Entry {
        Status status = Status::loading;
        QImage image;
    };

    // The picture at `url` decoded to cover `size` (device pixels); starts loading it on the first ask.
    // An empty address fails at once.
    Entry image(const QString& url, QSize size);
    // Bytes of the decoded pictures held.
    qint64 heldBytes() const;

Q_SIGNALS:
    // A picture arrived or failed: the tiles that show it must be painted again.
    void imageChanged(const QString& url);

private:
    static QString keyOf(const QString& url, QSize size);

    QHash<QString, Entry> m_entries;
};
