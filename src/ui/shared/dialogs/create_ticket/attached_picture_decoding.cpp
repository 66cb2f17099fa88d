/*
 * Decodes picture files with their stored orientation applied, either whole or scaled down while
 * reading. The asynchronous form runs the same scaled read on the global thread pool and delivers
 * it through a future.
 */
#include "ui/shared/dialogs/create_ticket/attached_picture_decoding.h"

#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>

QImage readPictureCovering(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // The size is read as stored, before the picture is turned.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        box.transpose();
    if (stored.isValid() && !box.isEmpty()) {
        // The larger ratio makes both sides reach the box. A stored size of 4000x2000 and a box of
        // 500x500 give 0.125 and 0.25, so 0.25 wins and the picture is read at 1000x500. Rounding
        // up keeps a side from ending a pixel short.
        const double scale = std::max(double(box.width()) / stored.width(), double(box.height()) / stored.height());
        if (scale < 1)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(stored.width() * scale))),
                                       std::max(1, int(std::ceil(stored.height() * scale)))));
    }
    return reader.read();
}

QFuture<QImage> decodePictureCovering(QString path, QSize box) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    // QPromise can be moved but not copied; the shared pointer keeps the lambda copyable and the
    // promise alive until the worker has finished it.
    QThreadPool::globalInstance()->start([promise, path = std::move(path), box] {
        promise->addResult(readPictureCovering(path, box));
        promise->finish();
    });
    return future;
}

QImage readPicture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}
