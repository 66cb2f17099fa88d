#include "core/storages/box_lock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

BoxLock::BoxLock(QString path) : m_path(std::move(path)) {}

#ifdef Q_OS_UNIX

namespace {

// A holder that is closing removes the file while still holding it: a lock taken meanwhile on that file is
// on a file nobody else will find, so it is given up and taken again on the file now at the path.
bool stillAtPath(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

BoxLock::~BoxLock() {
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

BoxLock::Result BoxLock::tryLock() {
    if (m_fd >= 0)
        return Result::taken;
    const QByteArray path = QFile::encodeName(m_path);
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return Result::cannotCreate;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::heldElsewhere;
            return Result::cannotCreate;
        }
        if (stillAtPath(fd, path)) {
            m_fd = fd;
            return Result::taken;
        }
        ::close(fd);
    }
    return Result::heldElsewhere;
}

#else

BoxLock::~BoxLock() = default;

BoxLock::Result BoxLock::tryLock() {
    if (!m_file)
        m_file = std::make_unique<QLockFile>(m_path);
    if (m_file->tryLock(0))
        return Result::taken;
    return m_file->error() == QLockFile::LockFailedError ? Result::heldElsewhere : Result::cannotCreate;
}

#endif
