#pragma once

#include "base/records/date_time.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>
#include <variant>

// The box file format: typed values, and frames of length, key, value and CRC-32, all little-endian.

// A box that cannot be opened or written, or bytes that do not decode.
class BoxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Type bytes of the typed value encoding; a record is 32 plus its record type id.
enum BoxValueType : quint8 {
    kBoxNull = 0,
    kBoxInt = 1,
    kBoxBool = 3,
    kBoxString = 4,
    kBoxDateTime = 18,
    kBoxFirstRecord = 32,
};

// A decoded typed value.
using BoxValue = std::variant<std::monostate, qint64, bool, QString, DateTime>;

class BoxWriter {
public:
    void writeByte(quint8 value) { m_bytes.append(char(value)); }
    void writeUint32(quint32 value);
    void writeDouble(double value);

    void writeNull() { writeByte(kBoxNull); }
    // Whole numbers travel as doubles: exact up to 2^53.
    void writeInt(qint64 value);
    void writeBool(bool value);
    void writeString(const QString& value);
    void writeDateTime(const DateTime& value);

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads from a byte range; running past its end throws BoxError.
class BoxReader {
public:
    explicit BoxReader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    QByteArrayView readBytes(qsizetype count);
    // One typed value of a type listed above; a record or an unknown type throws.
    BoxValue readValue();

    qsizetype remaining() const { return m_bytes.size() - m_position; }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

quint32 boxCrc32(QByteArrayView bytes);

// A frame's key: a whole number, or a text (UTF-8 bytes); whole numbers sort first.
using BoxKey = std::variant<quint32, QByteArray>;

// The frame of a put (value given) or of a deletion (no value).
QByteArray encodeBoxFrame(const BoxKey& key, QByteArrayView value = {});

struct BoxFrame {
    // False when the length, checksum or key does not verify; the other fields then mean nothing.
    bool ok = false;
    qsizetype length = 0;
    BoxKey key;
    // Empty for a deletion.
    QByteArrayView value;
};

// The frame at the start of bytes.
BoxFrame readBoxFrame(QByteArrayView bytes);
// The offset of the first frame at or after from that verifies, or the size of bytes when there is none.
qsizetype findBoxFrame(QByteArrayView bytes, qsizetype from);
