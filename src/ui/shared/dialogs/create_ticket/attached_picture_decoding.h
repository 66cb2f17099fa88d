#pragma once

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

// The picture in a file, turned as its metadata says, decoded just large enough to cover `box` (in device
// pixels) rather than at full size; a picture smaller than the box keeps its size. Null when the file holds
// no picture.
QImage readPictureCovering(const QString& path, QSize box);

// The same on a worker thread, so a large photo does not hold up the UI thread.
QFuture<QImage> decodePictureCovering(QString path, QSize box);

// The whole picture, turned as its metadata says; null when the file holds no picture.
QImage readPicture(const QString& path);
