/*
 * Keeps the notices in memory in m_entries and mirrors them in a file of frames that grows at its
 * end. open() replays the file into that list; a change writes its frames through append() first
 * and touches memory only once they are synced, so a failed write leaves the list as it was.
 * m_liveBytes decides how many old notices make way for a new one, and m_obsoleteFrames when the
 * file is rewritten. add(), deleteAt() and clear() need an earlier open(), while addWithinLimit()
 * opens the box itself.
 */
#include "core/storages/notification_box.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <map>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Both limits must be passed before a rewrite. With 100 live notices the share is passed at 16
// obsolete frames, but the rewrite waits for 61; with 1000 it waits for 151.
constexpr qint64 kMinObsoleteToCompact = 60;
constexpr double kObsoleteShareToCompact = 0.15;

bool syncToDisk(QFile& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#elif defined(Q_OS_MACOS)
    return ::fsync(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

std::string describe(const QString& what, const QFileDevice& file) {
    return (what + QStringLiteral(" ") + file.fileName() + QStringLiteral(": ") + file.errorString()).toStdString();
}

} // namespace

NotificationBox::NotificationBox(QString folder, int maxNotices, QString name, qint64 maxBytes)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_maxNotices(qMax(1, maxNotices)),
      m_maxBytes(qMax<qint64>(1, maxBytes)) {}

NotificationBox::~NotificationBox() {
    close();
}

NotificationBox& NotificationBox::instance() {
    // Built on the first call and not yet opened; addWithinLimit() opens it on demand.
    static NotificationBox box(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return box;
}

QString NotificationBox::path() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".hive"));
}

QString NotificationBox::backupPath() const {
    return path() + QStringLiteral(".bak");
}

QString NotificationBox::lockPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

void NotificationBox::open() {
    if (isOpen())
        return;
    if (!QDir().mkpath(m_folder))
        throw BoxError("cannot create the box folder " + m_folder.toStdString());
    auto lock = std::make_unique<BoxLock>(lockPath());
    switch (lock->tryLock()) {
    case BoxLock::Result::taken:
        break;
    case BoxLock::Result::heldElsewhere:
        throw BoxError("the box " + m_name.toStdString() + " is open elsewhere");
    case BoxLock::Result::cannotCreate:
        throw BoxError("cannot create the lock file " + lockPath().toStdString());
    }

    QFile file(path());
    QByteArray bytes;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw BoxError(describe(QStringLiteral("cannot read"), file));
        bytes = file.readAll();
        file.close();
    }

    // Sorted by key, and number keys are handed out in rising order, so walking the map later
    // yields the oldest notice first. A repeated key replaces the earlier notice.
    std::map<BoxKey, std::pair<NotificationModel, qint64>> live;
    quint64 nextKey = 0;
    qint64 frames = 0;
    bool lostBytes = false;
    qsizetype position = 0;
    while (position < bytes.size()) {
        const BoxFrame frame = readBoxFrame(QByteArrayView(bytes).sliced(position));
        if (!frame.ok) {
            // Its length cannot be trusted either: go on at the next frame that verifies.
            lostBytes = true;
            position = findBoxFrame(bytes, position + 1);
            continue;
        }
        const qint64 length = frame.length;
        position += frame.length;
        ++frames;
        // Deletion frames count here too, so a deleted notice's key is not handed out again while
        // its frame is in the file. The 64-bit sum keeps key 0xFFFFFFFF from wrapping to 0.
        if (const auto* number = std::get_if<quint32>(&frame.key))
            nextKey = qMax(nextKey, quint64(*number) + 1);
        if (frame.value.isEmpty()) {
            live.erase(frame.key);
            continue;
        }
        try {
            live.insert_or_assign(frame.key, std::pair(m_adapter.decode(frame.value), length));
        } catch (const BoxError&) {
            // A value this box cannot read: the frame is dropped, the file rewritten without it.
            lostBytes = true;
            live.erase(frame.key);
        }
    }

    m_entries.clear();
    m_entries.reserve(qsizetype(live.size()));
    m_liveBytes = 0;
    for (auto& [key, stored] : live) {
        m_entries.append(Entry{key, std::move(stored.first), stored.second});
        m_liveBytes += stored.second;
    }
    m_nextKey = nextKey;
    // Puts under keys 0, 1 and 2 and a deletion of 1 make four frames with two live, so two are
    // obsolete: the deleted put and the deletion itself.
    m_obsoleteFrames = frames - qint64(live.size());
    // Until here a throw destroys the local lock object; from here on close() has to let it go,
    // hence the catch below.
    m_lock = std::move(lock);
    try {
        // compact() reads the existing file for its backup, so it suits only a file that had bytes
        // to lose. A new box has no file yet, and opening for append creates it.
        if (lostBytes)
            compact();
        else
            openFileForAppend();
        compactIfWasteful();
    } catch (...) {
        close();
        throw;
    }
}

void NotificationBox::close() {
    m_file.close();
    m_entries.clear();
    m_liveBytes = 0;
    // The lock goes last, after the file is closed, so that another holder does not meet a file
    // still in use.
    m_lock.reset();
}

QList<NotificationModel> NotificationBox::values() const {
    QList<NotificationModel> notices;
    notices.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        notices.append(entry.notice);
    return notices;
}

void NotificationBox::add(const NotificationModel& notice) {
    requireOpen();
    Put put = preparePut(notice);
    append(put.frame);
    appendEntry(std::move(put.stored), put.frame.size());
}

void NotificationBox::deleteAt(int index) {
    requireOpen();
    if (index < 0 || index >= length())
        throw BoxError("no notice at position " + std::to_string(index));
    // The deletion must be on disk before memory forgets the notice. The entry's key and size are
    // read before removeAt(), which shifts later notices into its index.
    append(encodeBoxFrame(m_entries.at(index).key));
    m_liveBytes -= m_entries.at(index).bytes;
    m_entries.removeAt(index);
    m_obsoleteFrames += 2;
    compactIfWasteful();
}

void NotificationBox::clear() {
    requireOpen();
    QByteArray frames;
    for (const Entry& entry : std::as_const(m_entries))
        frames += encodeBoxFrame(entry.key);
    if (frames.isEmpty())
        return;
    append(frames);
    m_obsoleteFrames += 2 * m_entries.size();
    m_entries.clear();
    m_liveBytes = 0;
    compactIfWasteful();
}

void NotificationBox::addWithinLimit(const NotificationModel& notice) {
    if (!isOpen())
        open();
    // The deletions and the append go to disk together: all of them or none.
    Put put = preparePut(notice);
    const qint64 bytes = put.frame.size();
    // This check also lets the loop below end: with all notices dropped, the live bytes are 0 and
    // the new frame fits, and the count limit is at least 1.
    if (bytes > m_maxBytes)
        throw BoxError("a notice of " + std::to_string(bytes) + " bytes is larger than the box " +
                       m_name.toStdString() + " holds");
    QByteArray frames;
    qsizetype dropped = 0;
    qint64 droppedBytes = 0;
    // Only counts what has to go; m_entries stays whole until the write succeeds. With a limit of
    // 3 and 3 notices stored, one pass leaves 2, and the new one makes 3 again.
    while (length() - dropped >= m_maxNotices || m_liveBytes - droppedBytes + bytes > m_maxBytes) {
        droppedBytes += m_entries.at(dropped).bytes;
        frames += encodeBoxFrame(m_entries.at(dropped++).key);
    }
    frames += put.frame;
    append(frames);
    m_entries.remove(0, dropped);
    m_liveBytes -= droppedBytes;
    m_obsoleteFrames += 2 * dropped;
    appendEntry(std::move(put.stored), bytes);
    compactIfWasteful();
}

void NotificationBox::requireOpen() const {
    if (!isOpen())
        throw BoxError("the box " + m_name.toStdString() + " is not open");
}

NotificationBox::Put NotificationBox::preparePut(const NotificationModel& notice) const {
    // 0xFFFFFFFF is the last key that fits the frame's 32-bit field; m_nextKey is wider so that
    // going past it shows here.
    if (m_nextKey > 0xFFFFFFFFu)
        throw BoxError("the box " + m_name.toStdString() + " has used up its keys");
    const QByteArray value = m_adapter.encode(notice);
    // Decoding the fresh value also throws, before anything is written, if the box could not read
    // it back.
    return {encodeBoxFrame(quint32(m_nextKey), value), m_adapter.decode(value)};
}

void NotificationBox::appendEntry(NotificationModel stored, qint64 bytes) {
    m_entries.append(Entry{quint32(m_nextKey), std::move(stored), bytes});
    m_liveBytes += bytes;
    ++m_nextKey;
}

void NotificationBox::append(const QByteArray& frames) {
    const qint64 end = m_file.size();
    if (m_file.write(frames) == frames.size() && syncToDisk(m_file))
        return;
    // The message is built before resize(), which resets the file's error when it succeeds.
    const std::string failure = describe(QStringLiteral("cannot write"), m_file);
    // Cut a partial frame off so that later frames stay readable.
    m_file.resize(end);
    throw BoxError(failure);
}

void NotificationBox::compactIfWasteful() {
    if (m_obsoleteFrames <= kMinObsoleteToCompact || m_obsoleteFrames <= kObsoleteShareToCompact * length())
        return;
    try {
        compact();
    } catch (const BoxError&) {
        // The old file is still whole; the next change tries again.
    }
}

void NotificationBox::compact() {
    keepBackup();
    QByteArray bytes;
    for (const Entry& entry : m_entries)
        bytes.append(encodeBoxFrame(entry.key, m_adapter.encode(entry.notice)));
    // The append handle must be closed before the commit: Windows does not replace an open file,
    // and elsewhere the handle would go on writing to the replaced one.
    m_file.close();
    QSaveFile file(path());
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failure at
    // any of these steps leaves the old file there.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    const std::string failure = written ? std::string() : describe(QStringLiteral("cannot rewrite"), file);
    // Reopened even after a failed rewrite, so that the box carries on with the old file. If that
    // fails too, the box is closed and requireOpen() refuses later changes.
    try {
        openFileForAppend();
    } catch (const BoxError&) {
        close();
        throw;
    }
    if (!written)
        throw BoxError(failure);
    m_obsoleteFrames = 0;
}

void NotificationBox::keepBackup() const {
    QFile current(path());
    if (!current.open(QIODevice::ReadOnly))
        throw BoxError(describe(QStringLiteral("cannot read"), current));
    const QByteArray bytes = current.readAll();
    // readAll() returns what it got without reporting an error; comparing sizes keeps a short read
    // from replacing the backup.
    if (bytes.size() != current.size())
        throw BoxError(describe(QStringLiteral("cannot read"), current));
    QSaveFile backup(backupPath());
    if (!backup.open(QIODevice::WriteOnly) || backup.write(bytes) != bytes.size() || !backup.commit())
        throw BoxError(describe(QStringLiteral("cannot back up to"), backup));
}

void NotificationBox::openFileForAppend() {
    m_file.setFileName(path());
    // Unbuffered: bytes of a failed write must not linger in a buffer and reach the file with a later one.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw BoxError(describe(QStringLiteral("cannot open"), m_file));
}
