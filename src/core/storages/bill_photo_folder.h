#pragma once

#include <QByteArray>
#include <QString>

// The folder of the bill photos that the app keeps. A photo path read from the settings is read,
// uploaded or deleted only when it lies inside this folder; anything else is the user's own file.
class BillPhotoFolder {
public:
    // "<application data>/bill_photos", created on demand.
    static QString path();
    // Whether the file lies inside the folder once "..", "." and links are resolved.
    static bool contains(const QString& file);
    // Deletes the file when it lies inside the folder; true when it was deleted.
    static bool removeFile(const QString& file);
    // Where the folder keeps a copy of this picture for the order: named after the order and the content,
    // so the same picture gets the same path. The suffix is the picked file's, when it is a plain one.
    static QString copyPathFor(qint64 orderId, const QByteArray& content, const QString& suffix);
    // Writes the content to a file of the folder unless the file is already there; true when it is there.
    static bool keep(const QString& file, const QByteArray& content);
};
