/*
 * Tests a notification store kept in one file, both through its public calls and through the bytes
 * on disk. Cases add, delete or clear notices in a temporary folder of their own, then reopen the
 * box and compare what it holds, so that memory and file must agree. Some cases close the box,
 * damage or replace the file through the helpers and open it again to see what is recovered.
 * Others cover the count and byte limits, compaction, locking and failed writes. The last ones
 * call the adapter directly, without a box or file.
 */
#include "core/storages/notification_box.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// The id goes into the body text, the milliseconds and the order id, so two notices with different
// ids never compare equal. Ids with the same number of digits give texts of equal length, which
// lets tests work out a frame's size by dividing the file size.
NotificationModel notice(qint64 orderId, bool requestPayment = true) {
    NotificationModel model;
    model.title = QStringLiteral("Request payment");
    model.body = QStringLiteral("Table Bàn %1 calls for payment").arg(orderId);
    // The remainder keeps the milliseconds within 0 to 999 for large ids: order 10001 gets 1.
    model.datetime = DateTime::utc(2024, 6, 1, 10, 0, 0, int(orderId % 1000));
    model.orderId = orderId;
    model.requestPayment = requestPayment;
    return model;
}

QList<qint64> orderIds(const QList<NotificationModel>& notices) {
    QList<qint64> ids;
    for (const auto& model : notices)
        ids << model.orderId;
    return ids;
}

// A file that cannot be opened reads as empty bytes, so the result alone does not tell a missing
// file from an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncating matters when the new bytes are fewer than the old, as after cutting the last
    // frame; otherwise the old end would remain in the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The typed value of a record whose fields are given as (field number, encoded value) pairs.
QByteArray recordValue(quint8 count, const QList<QPair<quint8, QByteArray>>& fields) {
    QByteArray bytes;
    bytes.append(char(kBoxFirstRecord));
    bytes.append(char(count));
    for (const auto& [number, value] : fields) {
        bytes.append(char(number));
        bytes.append(value);
    }
    return bytes;
}

QByteArray encoded(const std::function<void(BoxWriter&)>& write) {
    BoxWriter writer;
    write(writer);
    return writer.bytes();
}

// While it lives, writes that would make a file larger than the limit fail (EFBIG) instead of ending the process.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, because its default action would end the
    // whole test run at the first oversized write. Both settings apply to the whole process, so an
    // instance should live only around the write that is meant to fail.
    explicit FileSizeLimit(qint64 bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
        // process could not raise it again in the destructor.
        const rlimit limit{rlim_t(bytes), m_previous.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the constructor in reverse order: the limit goes back first, so the lowered limit is
    // never in force with the signal's former handling.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would restore the limit and the signal handler a second time, perhaps while the other
    // instance still needs them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    void (*m_signal)(int);
    rlimit m_previous{};
    // Stays false when the system refuses the limit. Tests check it first, because without the
    // limit the write they expect to fail would succeed.
    bool m_set = false;
};

} // namespace

class NotificationBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares the whole file with fixed bytes. A change of layout made to the writer and the
    // reader alike would pass the reopening tests but fail here, and it would make files already
    // on users' devices unreadable.
    void goldenBytesOfOneNotice() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        NotificationModel model;
        model.title = QStringLiteral("Hi");
        model.body = QStringLiteral("Bàn");
        model.datetime = DateTime::utc(2024, 6, 1, 10, 0, 0, 250);
        model.orderId = 7;
        model.requestPayment = true;
        box.add(model);
        QCOMPARE(readFile(box.path()).toHex(),
                 QByteArray("3c00000000000000002006000402000000486901040400000042c3a06e021200a05fde33fd784201030300"
                            "04010000000000001c4005030157d81a8e"));
        QCOMPARE(QFileInfo(box.path()).fileName(), QStringLiteral("notifications.hive"));
    }

    void writeReadReopen() {
        QTemporaryDir folder;
        {
            // The inner block destroys this box before the next one opens the same folder. It is
            // never closed explicitly, so its destruction has to release the file and the lock.
            NotificationBox box(folder.path());
            box.open();
            box.add(notice(1));
            box.add(notice(2, false));
            NotificationModel unread = notice(3);
            // A notice without a date must come back without one, not with some default moment.
            unread.datetime.reset();
            unread.read = true;
            box.add(unread);
            QCOMPARE(box.length(), 3);
        }
        NotificationBox box(folder.path());
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({1, 2, 3}));
        QCOMPARE(box.getAt(0), notice(1));
        QCOMPARE(box.getAt(1), notice(2, false));
        QVERIFY(!box.getAt(2).datetime);
        QVERIFY(box.getAt(2).read);
    }

    void deleteOldestSurvivesReopening() {
        QTemporaryDir folder;
        {
            NotificationBox box(folder.path());
            box.open();
            for (qint64 id = 1; id <= 4; ++id)
                box.add(notice(id));
            box.deleteAt(0);
            // Indexes refer to the list as it is now: after the first deletion it is 2, 3, 4, so
            // index 1 removes order 3 and leaves 2 and 4.
            box.deleteAt(1);
            QCOMPARE(orderIds(box.values()), QList<qint64>({2, 4}));
            // Two notices are left, so index 2 is one past the end and must be refused.
            QVERIFY_THROWS_EXCEPTION(BoxError, box.deleteAt(2));
        }
        NotificationBox box(folder.path());
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({2, 4}));
        // The new notice must come after the survivors, although the deletions left fewer notices
        // than were ever added.
        box.add(notice(5));
        box.close();
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({2, 4, 5}));
    }

    // Clearing empties the box for good; later notices go on after it.
    void clearingSurvivesReopening() {
        QTemporaryDir folder;
        {
            NotificationBox box(folder.path());
            box.open();
            for (qint64 id = 1; id <= 3; ++id)
                box.add(notice(id));
            box.clear();
            QCOMPARE(box.length(), 0);
            // Clearing a box that is already empty is allowed and must not throw.
            box.clear();
        }
        NotificationBox box(folder.path());
        box.open();
        QCOMPARE(box.length(), 0);
        box.add(notice(7));
        box.close();
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({7}));
    }

    void damagedEnd_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("last frame cut short") << "cut";
        QTest::newRow("only part of a length") << "stub";
        QTest::newRow("flipped byte in the last frame") << "flip";
        QTest::newRow("impossible length") << "zero length";
    }
    // Damages the end of a file of three notices. Opening must keep each sound frame before the
    // damage, cut the rest off the file and leave it fit for further additions.
    void damagedEnd() {
        QFETCH(QString, damage);
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        for (qint64 id = 1; id <= 3; ++id)
            box.add(notice(id));
        // The box is closed before its file is changed from outside, and opened again only once
        // the damaged bytes are in place.
        box.close();
        QByteArray bytes = readFile(box.path());
        // Orders 1 to 3 have bodies of the same length, so the three frames are equally long and a
        // third of the file is one frame.
        const qsizetype frame = bytes.size() / 3;
        if (damage == QLatin1String("cut"))
            bytes.chop(7);
        else if (damage == QLatin1String("flip"))
            bytes[bytes.size() - 10] = char(bytes[bytes.size() - 10] ^ 0x40);
        if (damage == QLatin1String("stub") || damage == QLatin1String("zero length")) {
            // The stub is the first two bytes of the title, "Re", too few to hold a frame's
            // length. The zero-length row takes none of the title and appends twelve zero bytes
            // instead.
            bytes += notice(4).title.toUtf8().left(damage == QLatin1String("stub") ? 2 : 0);
            if (damage == QLatin1String("zero length"))
                bytes += QByteArray(12, '\0');
        }
        writeFile(box.path(), bytes);

        box.open();
        // Cutting or flipping spoils the third frame itself, so order 3 is lost. The other two
        // rows only add bytes after it, so all three stay.
        const QList<qint64> kept = damage == QLatin1String("cut") || damage == QLatin1String("flip")
                                       ? QList<qint64>({1, 2})
                                       : QList<qint64>({1, 2, 3});
        QCOMPARE(orderIds(box.values()), kept);
        // The size shows that opening also removed the damaged end from the file, not just from
        // memory.
        QCOMPARE(readFile(box.path()).size(), frame * kept.size());
        // If damaged bytes were still at the end, this notice would be written behind them and
        // might not be found at the next opening.
        box.add(notice(9));
        box.close();
        box.open();
        QCOMPARE(orderIds(box.values()), kept + QList<qint64>({9}));
    }

    void damagedMiddleFrameLosesOnlyItself() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        for (qint64 id = 1; id <= 3; ++id)
            box.add(notice(id));
        box.close();
        QByteArray bytes = readFile(box.path());
        const qsizetype frame = bytes.size() / 3;
        // Byte 20 of the second frame lies past its length, so the frame's extent can still be
        // read and only order 2 is lost.
        bytes[frame + 20] = char(bytes[frame + 20] ^ 0x01);
        writeFile(box.path(), bytes);
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({1, 3}));
    }

    // Frames: put 1, put 2, put 3, delete 1, put 4.
    void readingResumesAtTheNextSoundFrame_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QList<qint64>>("kept");
        // Order 1 is missing because its deletion is still read, and order 2 because its own frame
        // is damaged.
        QTest::newRow("length byte") << "put 2" << 0 << QList<qint64>({3, 4});
        QTest::newRow("key byte") << "put 2" << 5 << QList<qint64>({3, 4});
        // With its deletion unreadable, order 1 comes back: a lost deletion restores a notice
        // rather than losing one.
        QTest::newRow("deletion frame") << "delete 1" << 0 << QList<qint64>({1, 2, 3, 4});
    }
    void readingResumesAtTheNextSoundFrame() {
        QFETCH(QString, frame);
        QFETCH(int, byte);
        QFETCH(QList<qint64>, kept);
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        for (qint64 id = 1; id <= 3; ++id)
            box.add(notice(id));
        // Measured while the file holds only the three put frames; the deletion frame added next
        // has a size of its own and would spoil the division.
        const qsizetype put = readFile(box.path()).size() / 3;
        box.deleteAt(0);
        box.add(notice(4));
        box.close();
        box.open();
        box.close();
        QVERIFY(!QFile::exists(box.backupPath())); // a sound file is never rewritten

        QByteArray bytes = readFile(box.path());
        // The deletion frame follows three put frames, so it starts at three times their size. The
        // byte offset then selects the place inside the chosen frame.
        const qsizetype at = (frame == QLatin1String("put 2") ? put : 3 * put) + byte;
        bytes[at] = char(bytes[at] ^ 0x01);
        writeFile(box.path(), bytes);

        box.open();
        QCOMPARE(orderIds(box.values()), kept);
        // The backup must equal the damaged file byte for byte, so nothing is lost for good by the
        // rewriting.
        QCOMPARE(readFile(box.backupPath()), bytes);
        // The rewritten file has one put frame for each notice kept and no deletion frame. For the
        // damaged "put 2" that makes two frames, for orders 3 and 4.
        QCOMPARE(readFile(box.path()).size(), put * kept.size());
        box.add(notice(9));
        box.close();
        box.open();
        QCOMPARE(orderIds(box.values()), kept + QList<qint64>({9}));
    }

    void noticeComparesTheSameAfterReopening() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        NotificationModel utc = notice(1);
        utc.datetime = DateTime::utc(2024, 6, 1, 10, 0, 0, 250, 999);
        NotificationModel local = notice(2);
        local.datetime = DateTime::local(2024, 6, 1, 17, 45, 3, 9, 1);
        box.add(utc);
        box.addWithinLimit(local);
        // Taken from the open box, not from the two models: precision finer than the file keeps
        // may be dropped when a notice is added, but what the box shows must not change at the
        // next opening.
        const QList<NotificationModel> before = box.values();
        box.close();
        box.open();
        QCOMPARE(box.values(), before);
    }

    void failedWriteNeverReachesTheFileLater() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        box.add(notice(1));
        box.add(notice(2));
        const qint64 size = QFileInfo(box.path()).size();
        {
            // Room for part of the deletion frame only.
            const FileSizeLimit limit(size + 5);
            QVERIFY(limit.isSet());
            QVERIFY_THROWS_EXCEPTION(BoxError, box.deleteAt(0));
        }
        // The part already written has to be taken back, or the next frame would follow a broken
        // one.
        QCOMPARE(QFileInfo(box.path()).size(), size);
        // This write succeeds, since the limit is lifted again. Were the failed deletion still
        // waiting in a buffer, it would reach the file now and order 1 would be gone after
        // reopening.
        box.add(notice(3));
        QCOMPARE(orderIds(box.values()), QList<qint64>({1, 2, 3}));
        box.close();
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({1, 2, 3}));
    }

    void limitDropsTheOldest() {
        QTemporaryDir folder;
        {
            // The box is not opened here: addWithinLimit opens it when needed, while add throws on
            // a closed box.
            NotificationBox box(folder.path(), 3);
            for (qint64 id = 1; id <= 5; ++id)
                box.addWithinLimit(notice(id));
            QVERIFY(box.isOpen());
            QCOMPARE(orderIds(box.values()), QList<qint64>({3, 4, 5}));
        }
        NotificationBox box(folder.path(), 3);
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({3, 4, 5}));
    }

    // Large notices are dropped by the bytes they take, the oldest first, also across reopening; one larger than
    // the whole box is refused and changes nothing.
    void limitByBytesDropsTheOldest() {
        QTemporaryDir folder;
        const auto large = [](qint64 id) {
            NotificationModel model = notice(id);
            // Each such notice takes a little over 3000 bytes, so three fit into the 10000 allowed
            // and a fourth does not.
            model.body = QString(3000, QLatin1Char('x'));
            return model;
        };
        {
            NotificationBox box(folder.path(), 100, QStringLiteral("notifications"), 10000);
            for (qint64 id = 1; id <= 5; ++id)
                box.addWithinLimit(large(id));
            QCOMPARE(orderIds(box.values()), QList<qint64>({3, 4, 5}));
            QVERIFY(box.liveBytes() <= 10000);
            // A small notice still fits beside the three large ones, so nothing is dropped for it.
            box.addWithinLimit(notice(6));
            QCOMPARE(orderIds(box.values()), QList<qint64>({3, 4, 5, 6}));
        }
        NotificationBox box(folder.path(), 100, QStringLiteral("notifications"), 10000);
        box.open();
        QCOMPARE(orderIds(box.values()), QList<qint64>({3, 4, 5, 6}));
        const qint64 bytes = box.liveBytes();
        NotificationModel huge = notice(7);
        huge.body = QString(20000, QLatin1Char('x'));
        // The size has to be checked before anything is dropped; otherwise older notices would be
        // lost for one that can never fit.
        QVERIFY_THROWS_EXCEPTION(BoxError, box.addWithinLimit(huge));
        QCOMPARE(orderIds(box.values()), QList<qint64>({3, 4, 5, 6}));
        QCOMPARE(box.liveBytes(), bytes);
        // Four large notices would not fit, so order 3 goes. Dropping it makes enough room, and
        // order 4 stays.
        box.addWithinLimit(large(8));
        QCOMPARE(orderIds(box.values()), QList<qint64>({4, 5, 6, 8}));
    }

    void limitAtTenThousand() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        QCOMPARE(box.maxNotices(), 10000);
        const NotificationModelAdapter adapter;
        QByteArray bytes;
        // Builds the file directly from encoded frames, with keys from 0 and order ids one higher,
        // so the box starts exactly at its limit without 10000 separate additions.
        for (quint32 key = 0; key < 10000; ++key)
            bytes += encodeBoxFrame(key, adapter.encode(notice(key + 1)));
        QVERIFY(QDir().mkpath(folder.path()));
        writeFile(box.path(), bytes);

        box.open();
        QCOMPARE(box.length(), 10000);
        // One notice above the limit pushes out order 1, so the list runs from order 2 at index 0
        // to order 10001 at index 9999.
        box.addWithinLimit(notice(10001));
        QCOMPARE(box.length(), 10000);
        QCOMPARE(box.getAt(0).orderId, 2);
        QCOMPARE(box.getAt(9999).orderId, 10001);
        box.close();
        box.open();
        QCOMPARE(box.length(), 10000);
        QCOMPARE(box.getAt(0).orderId, 2);
        QCOMPARE(box.getAt(9999).orderId, 10001);
    }

    void manyDeletionsAreCompacted() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        for (qint64 id = 1; id <= 100; ++id)
            box.add(notice(id));
        // An average, because the bodies grow with the digits of the id; the bound below leaves
        // ample room for that.
        const qint64 frame = readFile(box.path()).size() / 100;
        for (int i = 0; i < 90; ++i)
            box.deleteAt(0);
        // Without compaction the file would hold all 100 put frames and 90 deletion frames
        // besides, so a size below 60 frames shows that it was rewritten.
        QVERIFY2(readFile(box.path()).size() < 60 * frame, "the file still holds most deleted notices");
        box.close();
        box.open();
        QCOMPARE(box.length(), 10);
        QCOMPARE(box.getAt(0).orderId, 91);
        box.add(notice(101));
        QCOMPARE(box.getAt(10).orderId, 101);
    }

    void compactionKeepsTheFormerFile() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        for (qint64 id = 1; id <= 100; ++id)
            box.add(notice(id));
        // Stops at the deletion that first makes a backup, so that the box still holds the same
        // notices as the backup when the two are compared.
        for (int i = 0; i < 90 && !QFile::exists(box.backupPath()); ++i)
            box.deleteAt(0);
        QVERIFY(QFile::exists(box.backupPath()));
        const QByteArray backup = readFile(box.backupPath());
        QVERIFY(backup.size() > readFile(box.path()).size());

        QTemporaryDir restored;
        NotificationBox copy(restored.path());
        // The backup is put in place before the copy opens, as a box reads its file on opening.
        // Equal contents then show that the backup is a complete box file, including the deletion
        // that set off the compaction.
        writeFile(copy.path(), backup);
        copy.open();
        QCOMPARE(copy.values(), box.values());
    }

    void lockFileWhileOpen() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        QVERIFY(QFile::exists(box.lockPath()));
        // The lock also keeps out a second box in the same process. The refused box stays closed
        // but remains usable, and opens once the first has let go.
        NotificationBox other(folder.path());
        QVERIFY_THROWS_EXCEPTION(BoxError, other.open());
        QVERIFY(!other.isOpen());
        box.close();
        QVERIFY(!QFile::exists(box.lockPath()));
        other.open();
        QVERIFY(other.isOpen());
    }

    // A crash leaves the lock file behind, naming a process id that may since be another live process (here
    // this one): the box opens all the same, and removes the file when it closes.
    void lockFileLeftByACrashIsTakenOver() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        const QByteArray leftOver = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                    QCoreApplication::applicationName().toUtf8() + '\n' +
                                    QSysInfo::machineHostName().toUtf8() + '\n';
        writeFile(box.lockPath(), leftOver);
        box.open();
        QVERIFY(box.isOpen());
        // Taking over the left-over file must give a real lock: a second box is still refused
        // while the first is open.
        NotificationBox other(folder.path());
        QVERIFY_THROWS_EXCEPTION(BoxError, other.open());
        box.close();
        QVERIFY(!QFile::exists(box.lockPath()));
    }

    void openFailureTellsItsCause_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause");
        QTest::newRow("held by another box") << QStringLiteral("notifications") << QStringLiteral("is open elsewhere");
        // A name of 300 characters is longer than common file systems allow for one file, so
        // creating the lock file fails. The other box does not interfere in this row, as it holds
        // a different name.
        QTest::newRow("lock file cannot be made")
            << QString(300, QLatin1Char('n')) << QStringLiteral("cannot create the lock file");
    }
    void openFailureTellsItsCause() {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        QTemporaryDir folder;
        NotificationBox holder(folder.path());
        holder.open();
        NotificationBox box(folder.path(), NotificationBox::kMaxNotices, name);
        try {
            box.open();
            // Reached only if open did not throw; it ends the test as failed.
            QFAIL("the box opened");
        } catch (const BoxError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(cause), error.what());
        }
        QVERIFY(!box.isOpen());
    }

    void closedBoxRefusesChanges() {
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        QVERIFY_THROWS_EXCEPTION(BoxError, box.add(notice(1)));
        QVERIFY_THROWS_EXCEPTION(BoxError, box.deleteAt(0));
        // Reading the length of a closed box gives 0 and does not throw, unlike changing it.
        QCOMPARE(box.length(), 0);
    }

    // Rows of encoded records. In the rows marked invalid, the title, order id and date columns
    // are mere fillers that the test does not look at.
    void adapterReads_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("orderId");
        QTest::addColumn<bool>("hasDatetime");
        const QByteArray title = encoded([](BoxWriter& w) { w.writeString(QStringLiteral("T")); });
        const QByteArray body = encoded([](BoxWriter& w) { w.writeString(QStringLiteral("B")); });
        const QByteArray order = encoded([](BoxWriter& w) { w.writeInt(42); });
        const QByteArray moment = encoded([](BoxWriter& w) { w.writeDateTime(DateTime::utc(2024, 1, 1)); });
        const QByteArray yes = encoded([](BoxWriter& w) { w.writeBool(true); });
        QTest::newRow("fields 0, 1 and 4")
            << recordValue(3, {{0, title}, {1, body}, {4, order}}) << true << "T" << qint64(42) << false;
        // Shows the defaults of absent fields: an empty title, order id -1 and no date.
        QTest::newRow("no fields") << recordValue(0, {}) << true << "" << qint64(-1) << false;
        // The fields come in no particular order, and number 9 must be skipped over its whole
        // value, or the fields after it would be misread.
        QTest::newRow("unknown field number ignored")
            << recordValue(3, {{9, yes}, {2, moment}, {0, title}}) << true << "T" << qint64(-1) << true;
        QTest::newRow("order id as text") << recordValue(1, {{4, title}}) << false << "" << qint64(0) << false;
        QTest::newRow("title as integer") << recordValue(1, {{0, order}}) << false << "" << qint64(0) << false;
        QTest::newRow("date-time as truth value") << recordValue(1, {{2, yes}}) << false << "" << qint64(0) << false;
        QTest::newRow("ends early") << recordValue(3, {{0, title}, {1, body}}) << false << "" << qint64(0) << false;
        // The text still announces its full length, but its last byte is missing.
        QTest::newRow("text cut short") << recordValue(1, {{0, title.chopped(1)}}) << false << "" << qint64(0) << false;
        // The size is given explicitly because the literal contains a zero byte. A count of 0 is
        // valid in itself, so the record is refused for its first byte.
        QTest::newRow("another record type") << QByteArray("\x21\x00", 2) << false << "" << qint64(0) << false;
    }
    void adapterReads() {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QFETCH(QString, title);
        QFETCH(qint64, orderId);
        QFETCH(bool, hasDatetime);
        const NotificationModelAdapter adapter;
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(BoxError, adapter.decode(value));
            return;
        }
        const NotificationModel model = adapter.decode(value);
        QCOMPARE(model.title, title);
        QCOMPARE(model.orderId, orderId);
        QCOMPARE(model.datetime.has_value(), hasDatetime);
        // No row supplies these two flags, so they keep their default of false; the truth value
        // under the unknown number 9 must not end up in either.
        QVERIFY(!model.read);
        QVERIFY(!model.requestPayment);
    }

    void adapterRoundTripAndIdentity() {
        const NotificationModelAdapter adapter;
        NotificationModel local = notice(12);
        // A local time must come back as local and equal, not as the same moment in UTC.
        local.datetime = DateTime::local(2024, 6, 1, 17, 45, 3, 9);
        QCOMPARE(adapter.decode(adapter.encode(local)), local);
        QCOMPARE(adapter.decode(adapter.encode(notice(13))), notice(13));
        QCOMPARE(adapter, NotificationModelAdapter());
        // Adapters compare equal to each other, so they must also share one hash value.
        QCOMPARE(qHash(adapter), size_t(0));
        QCOMPARE(adapter.typeId(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it, or the test would not link.
ZANTHOR_TEST(NotificationBoxTest)
#include "tst_notification_box.moc"
