#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// One reply of the Redis wire protocol (RESP2) as a subscription receives it: a status, an error, an integer,
// a bulk text (or its null form) or a flat array of those; or the mark of a reply that was read past because a bulk
// in it was longer than the limit (`integer` is that bulk's length).
struct RespValue {
    enum class Kind { status, error, integer, bulk, null, array, discarded };
    Kind kind = Kind::null;
    QByteArray text;
    qint64 integer = 0;
    QList<RespValue> items;

    bool isBulk() const { return kind == Kind::bulk; }
};

// A reply that breaks the protocol or the reader's limits; the connection cannot be read any further.
class RespError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads RESP2 replies from bytes as they come. The limits are checked from each header before anything is
// allocated for what it announces, so a peer can neither make it allocate nor buffer more than the limits. A reply
// with a bulk over the limit is read past as its bytes come, none of them kept, and given as one discarded mark;
// the replies around it read as usual.
class RespReader {
public:
    struct Limits {
        // The longest bulk text.
        qsizetype maxBulk = 512 * 1024;
        // The most items of an array.
        qsizetype maxItems = 8;
    };

    explicit RespReader(Limits limits);

    void feed(const QByteArray& bytes);
    // The next complete reply; none while its bytes have not all come. Throws RespError on a broken reply.
    std::optional<RespValue> next();
    // Bytes of a reply that has begun but not ended.
    bool hasPartial() const { return m_discard.has_value() || m_buffer.size() > m_offset; }
    // The bytes a peer can make the reader hold at most.
    qsizetype maxBuffered() const;

private:
    // What is left of a reply being read past.
    struct Discard {
        // The length of the first bulk over the limit.
        qint64 length = 0;
        // Bytes of the current over-long bulk still to come, then its CRLF.
        qint64 bulkLeft = 0;
        bool crlfLeft = true;
        // Items of the array after that bulk.
        qint64 itemsLeft = 0;
    };
    // overLong: a bulk over the limit begins at `at`, described by `found`.
    enum class Step { done, more, overLong };
    // Only a pass that builds copies the texts out.
    Step readValue(qsizetype& at, RespValue& value, bool nested, bool build, Discard& found) const;
    // The header line from `at`; none while its end has not come.
    std::optional<QByteArray> readLine(qsizetype& at, qsizetype maxLength) const;
    // Reads on past the reply being discarded; its mark once its last byte has come.
    std::optional<RespValue> readPastDiscarded();
    // Everything before `at` has been read.
    void consume(qsizetype at);

    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    std::optional<Discard> m_discard;
};

// The request for a command in the wire form: an array of bulk texts.
QByteArray respCommand(const QList<QByteArray>& words);

// A peer's text as one line of a log or a reason: control characters become spaces, and what passes `maxLength`
// characters is cut and marked.
QString respPrintable(const QByteArray& text, qsizetype maxLength = 200);
