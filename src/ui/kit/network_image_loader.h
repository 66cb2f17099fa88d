#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches network pictures and decodes them at the size they are shown. Pictures of the cached kind are kept
// in the disk cache of network images, so a picture is fetched once, and the decoded ones stay in memory for
// a while; requests for the same picture at the same size share one fetch.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    enum class Caching { diskAndMemory, none };
    using Done = std::function<void(const QImage& image)>;

    static NetworkImageLoader& instance();

    // Calls `done` on the UI thread with the picture, or with a null image when it cannot be loaded. The picture
    // is decoded to cover `decodeSize` without losing its proportions (at full size without one), never larger
    // than it is. Nothing is called once `receiver` is gone.
    void load(const QUrl& url, QSize decodeSize, Caching caching, QObject* receiver, Done done);

    // Forgets the decoded pictures (the disk cache stays).
    void clearMemory();

    // The size a picture of `original` size is decoded at to cover `box`; `box` may leave one side at 0.
    static QSize decodedSize(QSize original, QSize box);

private:
    NetworkImageLoader();

    struct Waiter {
        QPointer<QObject> receiver;
        Done done;
    };
    static QString keyOf(const QUrl& url, QSize decodeSize, Caching caching);
    void finish(const QString& key, QNetworkReply* reply, QSize decodeSize, Caching caching);

    QNetworkAccessManager* m_manager;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiting;
};
