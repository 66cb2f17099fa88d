#pragma once

#include "core/storages/box_lock.h"
#include "core/storages/notification_box_codec.h"
#include "core/storages/notification_model_adapter.h"

#include <QFile>
#include <QList>

#include <memory>

// The box "notifications": stored notices in one append-only file of frames, oldest first.
// A lock file beside it marks it open. Every change is on disk when its call returns.
class NotificationBox {
public:
    static constexpr int kMaxNotices = 10000;
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    // The box named name in folder, keeping at most maxNotices, and their frames within maxBytes, through
    // addWithinLimit.
    explicit NotificationBox(QString folder, int maxNotices = kMaxNotices,
                             QString name = QStringLiteral("notifications"), qint64 maxBytes = kMaxBytes);
    ~NotificationBox();
    NotificationBox(const NotificationBox&) = delete;
    NotificationBox& operator=(const NotificationBox&) = delete;

    // The app's box, in the application-support folder.
    static NotificationBox& instance();

    // Takes the lock and reads the file back. Damaged or cut frames are dropped, reading going on at the next
    // frame that verifies, and the file is rewritten without them. Throws BoxError when the box is locked by
    // another holder or cannot be read or written.
    void open();
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    QString path() const;
    QString lockPath() const;
    // The file as it was before it was last rewritten.
    QString backupPath() const;
    int maxNotices() const { return m_maxNotices; }
    // The bytes of the frames that hold the live notices.
    qint64 liveBytes() const { return m_liveBytes; }

    int length() const { return int(m_entries.size()); }
    QList<NotificationModel> values() const;
    const NotificationModel& getAt(int index) const { return m_entries.at(index).notice; }

    // Appends under the next whole-number key. Throws BoxError when the box is closed or the write fails.
    void add(const NotificationModel& notice);
    // Deletes the notice at index (0 is the oldest).
    void deleteAt(int index);
    // Deletes the oldest notices until there is room for one more, by count and by bytes, and appends, in one
    // write. Throws BoxError for a notice that alone is larger than the box may hold.
    void addWithinLimit(const NotificationModel& notice);
    // Deletes every notice, in one write.
    void clear();

private:
    struct Entry {
        BoxKey key;
        NotificationModel notice;
        qint64 bytes = 0;
    };

    void requireOpen() const;
    // The frame that puts a notice under the next key, and the notice as read back from that frame, which is
    // what memory keeps so that it compares the same before and after reopening.
    struct Put {
        QByteArray frame;
        NotificationModel stored;
    };
    Put preparePut(const NotificationModel& notice) const;
    void appendEntry(NotificationModel stored, qint64 bytes);
    // Writes frames at the end of the file and syncs them; on failure the file is cut back.
    void append(const QByteArray& frames);
    void compactIfWasteful();
    // Rewrites the file with the live notices only, after keepBackup().
    void compact();
    // Copies the file as it is to backupPath(); throws BoxError when it cannot.
    void keepBackup() const;
    void openFileForAppend();

    QString m_folder;
    QString m_name;
    int m_maxNotices;
    qint64 m_maxBytes;
    qint64 m_liveBytes = 0;
    NotificationModelAdapter m_adapter;
    std::unique_ptr<BoxLock> m_lock;
    QFile m_file;
    QList<Entry> m_entries;
    quint64 m_nextKey = 0;
    // Frames that no longer hold a live notice: deletions and the puts they deleted or replaced.
    qint64 m_obsoleteFrames = 0;
};
