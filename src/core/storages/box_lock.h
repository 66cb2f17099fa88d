#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock file that marks a box open. On Unix the lock is the system's lock on the file: it ends with the
// process, so a file left by a crash is taken over at once, and taking it writes nothing to disk.
class BoxLock {
public:
    enum class Result { taken, heldElsewhere, cannotCreate };

    explicit BoxLock(QString path);
    // Removes the file when it holds the lock.
    ~BoxLock();
    BoxLock(const BoxLock&) = delete;
    BoxLock& operator=(const BoxLock&) = delete;

    Result tryLock();

private:
    QString m_path;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::unique_ptr<QLockFile> m_file;
#endif
};
