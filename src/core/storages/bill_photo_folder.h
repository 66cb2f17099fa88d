#pragma once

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
};
