/*
 * Feeds raw Redis protocol bytes to a RespReader and compares what it reads with a short text
 * list. The bytes go in through feed(), and next() is then called until it has nothing more to
 * give, since one slice may complete several values or none. The same bytes are cut at many
 * places, because the result must not depend on how the network splits them. A RespError ends the
 * reading, and that reader is not used again.
 */
#include "core/services/realtime/resp_reader.h"
#include "support/scripted_redis_server.h"
#include "support/test_registry.h"

using zanthor::test::respMessage;

namespace {

// What the reader gives for the bytes fed in slices of `slice` (all at once when 0): "message <payload>" for a
// push message, "discarded <length>" for a mark, "error" once the reader refuses the bytes.
QStringList readAll(const QByteArray& bytes, qsizetype slice) {
    // The default limits are what the rows are built around: 512 * 1024 bytes for a bulk, 24
    // digits for a length and 4096 bytes for a status line.
    RespReader reader(RespReader::Limits{});
    QStringList read;
    // With empty bytes and slice 0 the step is 0, but the loop below then does not run at all, so
    // it cannot spin.
    const qsizetype step = slice > 0 ? slice : bytes.size();
    try {
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            reader.feed(bytes.mid(at, step));
            while (const std::optional<RespValue> value = reader.next()) {
                if (value->kind == RespValue::Kind::discarded)
                    read << QStringLiteral("discarded %1").arg(value->integer);
                else if (value->kind == RespValue::Kind::array && value->items.size() == 3)
                    read << QStringLiteral("message ") + QString::fromUtf8(value->items[2].text);
                else if (value->kind == RespValue::Kind::bulk)
                    read << QStringLiteral("bulk ") + QString::fromUtf8(value->text);
                else
                    read << QStringLiteral("other");
            }
        }
    } catch (const RespError&) {
        // Values read before the refusal stay in the list, and the early return keeps "partial"
        // from being added after "error".
        read << QStringLiteral("error");
        return read;
    }
    // Bytes left over from an unfinished value show up here, so a row that expects no "partial"
    // also checks that all its input was used up.
    if (reader.hasPartial())
        read << QStringLiteral("partial");
    return read;
}

// 524288 + 1024 = 525312 bytes, clearly over the limit; the rows expect this number back in the
// mark.
constexpr qsizetype kOverLimit = 512 * 1024 + 1024;

} // namespace

// QTest runs each test slot once per row of the table filled by the slot of the same name ending
// in _data.
class RespReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A reply with a bulk over the limit is read past as one mark; the replies around it read whole, however the
    // bytes were cut.
    void anOverLongReplyIsReadPast_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("read");
        const QByteArray before = respMessage("call-staff-channel", "before");
        const QByteArray after = respMessage("call-staff-channel", "after");
        const QByteArray big(kOverLimit, 'x');
        const QStringList around{QStringLiteral("message before"), QStringLiteral("discarded %1").arg(kOverLimit),
                                 QStringLiteral("message after")};
        QTest::newRow("over-long message") << before + respMessage("block-order", big) + after << around;
        QTest::newRow("over-long channel") << before + respMessage(big, "{}") + after << around;
        // Two bulks of one reply are too long here, yet there is one mark, and it carries the
        // length of the first, 525312, not the sum.
        QTest::newRow("over-long channel and message") << before + respMessage(big, big + big) + after << around;
        QTest::newRow("over-long bulk alone")
            << before + "$" + QByteArray::number(kOverLimit) + "\r\n" + big + "\r\n" + after << around;
        // The limit itself is still allowed: 524288 bytes come through whole.
        QTest::newRow("message of exactly the limit")
            << respMessage("block-order", QByteArray(512 * 1024, 'y')) + after
            << QStringList{QStringLiteral("message ") + QString(512 * 1024, QLatin1Char('y')),
                           QStringLiteral("message after")};
        // Chopping 2 bytes takes off the closing CRLF and "xx" stands in its place. The end of a
        // bulk is checked even when its content is thrown away, so this is an error and "after" is
        // not read.
        QTest::newRow("over-long bulk not ended by CRLF")
            << before + respMessage("block-order", big).chopped(2) + "xx" + after
            << QStringList{QStringLiteral("message before"), QStringLiteral("error")};
        // The last 100 bytes are the CRLF and 98 bytes of content. No mark is given until the
        // reply has ended, so the reader only reports that it holds a part.
        QTest::newRow("over-long bulk not yet ended")
            << before + respMessage("block-order", big).chopped(100)
            << QStringList{QStringLiteral("message before"), QStringLiteral("partial")};
    }
    void anOverLongReplyIsReadPast() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, read);
        // Slice 0 feeds everything at once, 1 cuts between any two bytes, and 7 and 8192 let the
        // cuts fall at shifting places within the headers and contents.
        for (const qsizetype slice : {qsizetype(0), qsizetype(1), qsizetype(7), qsizetype(8192)})
            QCOMPARE(readAll(bytes, slice), read);
    }

    // A header line is refused by its length alone, wherever the bytes were cut: between its CR and LF too.
    void aHeaderLineIsCappedWhereverTheBytesAreCut_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("read");
        // 23 zeros and a 5 make 24 digits with the value 5, the length of "hello". The next row
        // adds one more zero, so the value stays 5 and the line's length alone decides.
        const QByteArray longestNumber = QByteArray(23, '0') + "5";
        QTest::newRow("length of the longest number line") << "$" + longestNumber + "\r\nhello\r\n"
                                                           << QStringList{QStringLiteral("bulk hello")};
        QTest::newRow("length one byte too long") << "$0" + longestNumber + "\r\nhello\r\n"
                                                  << QStringList{QStringLiteral("error")};
        // The bulk after the status shows that the reader goes on at the right byte once the long
        // line has ended.
        QTest::newRow("status of the longest line") << "+" + QByteArray(4096, 'a') + "\r\n$2\r\nok\r\n"
                                                    << QStringList{QStringLiteral("other"), QStringLiteral("bulk ok")};
        QTest::newRow("status one byte too long") << "+" + QByteArray(4097, 'a') + "\r\n$2\r\nok\r\n"
                                                  << QStringList{QStringLiteral("error")};
    }
    void aHeaderLineIsCappedWhereverTheBytesAreCut() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, read);
        // Each cut gets a new reader and leaves both parts non-empty. The 4096-byte status row has
        // 4107 bytes in all, which makes 4106 cuts.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            RespReader reader(RespReader::Limits{});
            QStringList got;
            try {
                for (const QByteArray& part : {bytes.left(cut), bytes.mid(cut)}) {
                    reader.feed(part);
                    while (const std::optional<RespValue> value = reader.next())
                        got << (value->kind == RespValue::Kind::bulk
                                    ? QStringLiteral("bulk ") + QString::fromUtf8(value->text)
                                    : QStringLiteral("other"));
                }
            } catch (const RespError&) {
                got << QStringLiteral("error");
            }
            // The message names the cut, which the row's name alone would not tell.
            QVERIFY2(got == read, qPrintable(QStringLiteral("cut after %1 bytes: %2").arg(cut).arg(got.join(", "))));
        }
    }

    // A peer's text becomes one line, cut.
    void aPeerTextIsOneCutLine_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("line breaks") << QByteArray("ERR one\ntwo\rthree") << QStringLiteral("ERR one two three");
        // The escape byte, U+202E and U+2028 each become one space. The literal is split before
        // "c" and "d" because both are hex digits and would otherwise be taken into the escape
        // before them.
        QTest::newRow("control and bidi characters") << QByteArray("a\x1b[31mb\xe2\x80\xae"
                                                                   "c\xe2\x80\xa8"
                                                                   "d")
                                                     << QStringLiteral("a [31mb c d");
        // 300 characters are cut to the first 200 plus one ellipsis character, 201 in all.
        QTest::newRow("long") << QByteArray(300, 'x') << QString(200, QLatin1Char('x')) + QChar(0x2026);
        QTest::newRow("short") << QByteArray("ERR wrong") << QStringLiteral("ERR wrong");
    }
    void aPeerTextIsOneCutLine() {
        QFETCH(QByteArray, text);
        QFETCH(QString, line);
        QCOMPARE(respPrintable(text), line);
    }
};

ZANTHOR_TEST(RespReaderTest)
#include "tst_resp_reader.moc"
