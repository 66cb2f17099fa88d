#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// One reply of the Redis wire protocol (RESP2) as a subscription receives it: a status, an error, an integer,
// a bulk text (or its null form) or a flat array of those.
struct RespValue {
    enum class Kind { status, error, integer, bulk, null, array };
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
// allocated for what it announces, so a peer can neither make it allocate nor buffer more than the limits.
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
    bool hasPartial() const { return m_buffer.size() > m_offset; }
    // The bytes a peer can make the reader hold at most.
    qsizetype maxBuffered() const;

private:
    enum class Step { done, more };
    // Only a pass that builds copies the texts out.
    Step readValue(qsizetype& at, RespValue& value, bool nested, bool build) const;
    // The header line from `at`; none while its end has not come.
    std::optional<QByteArray> readLine(qsizetype& at, qsizetype maxLength) const;

    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
};

// The request for a command in the wire form: an array of bulk texts.
QByteArray respCommand(const QList<QByteArray>& words);
