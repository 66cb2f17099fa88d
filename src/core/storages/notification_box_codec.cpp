/*
 * Turns typed values and keys into bytes and back, and wraps them in frames that can be checked on
 * their own. BoxWriter appends to a growing buffer, and BoxReader walks a view of bytes in the
 * same order, with its reads bounded in readBytes(). encodeBoxFrame() and readBoxFrame() mirror
 * each other, and findBoxFrame() uses the latter to pick up again after damage.
 */
#include "core/storages/notification_box_codec.h"

#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype kLengthSize = 4;
constexpr qsizetype kCrcSize = 4;
// Length, a text key of no bytes, checksum.
constexpr qsizetype kSmallestFrame = kLengthSize + 2 + kCrcSize;

} // namespace

void BoxWriter::writeUint32(quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
}

void BoxWriter::writeDouble(double value) {
    quint64 bits;
    // Copying the bits gives an integer whose byte order can be fixed, without reading the double
    // through a pointer of another type.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_bytes.append(bytes, 8);
}

void BoxWriter::writeInt(qint64 value) {
    writeByte(kBoxInt);
    writeDouble(double(value));
}

void BoxWriter::writeBool(bool value) {
    writeByte(kBoxBool);
    writeByte(value ? 1 : 0);
}

void BoxWriter::writeString(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    writeByte(kBoxString);
    writeUint32(quint32(utf8.size()));
    m_bytes.append(utf8);
}

void BoxWriter::writeDateTime(const DateTime& value) {
    writeByte(kBoxDateTime);
    writeDouble(double(value.millisecondsSinceEpoch()));
    writeByte(value.isUtc() ? 1 : 0);
}

// The other reads go through this bounds check. The result points into the caller's buffer, so it
// must not outlive that.
QByteArrayView BoxReader::readBytes(qsizetype count) {
    if (count < 0 || count > remaining())
        throw BoxError("box value ends early");
    const QByteArrayView bytes = m_bytes.sliced(m_position, count);
    m_position += count;
    return bytes;
}

quint8 BoxReader::readByte() {
    return quint8(readBytes(1)[0]);
}

quint32 BoxReader::readUint32() {
    return qFromLittleEndian<quint32>(readBytes(4).data());
}

double BoxReader::readDouble() {
    const quint64 bits = qFromLittleEndian<quint64>(readBytes(8).data());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

BoxValue BoxReader::readValue() {
    const quint8 type = readByte();
    switch (type) {
    case kBoxNull:
        return std::monostate{};
    case kBoxInt: {
        const double number = readDouble();
        // Converting a double beyond the qint64 range is undefined. The range ends near 9.22e18,
        // so this bound stays just inside it, and NaN and infinity are refused first.
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            throw BoxError("box integer out of range");
        return qint64(number);
    }
    case kBoxBool:
        return readByte() != 0;
    case kBoxString: {
        const QByteArrayView utf8 = readBytes(qsizetype(readUint32()));
        return QString::fromUtf8(utf8);
    }
    case kBoxDateTime: {
        const double milliseconds = readDouble();
        const bool utc = readByte() != 0;
        if (!std::isfinite(milliseconds) || std::abs(milliseconds) >= 9.2e15)
            throw BoxError("box date-time out of range");
        return DateTime::fromMillisecondsSinceEpoch(qint64(milliseconds), utc);
    }
    default:
        throw BoxError("unsupported box value type " + std::to_string(type));
    }
}

quint32 boxCrc32(QByteArrayView bytes) {
    return quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

QByteArray encodeBoxFrame(const BoxKey& key, QByteArrayView value) {
    BoxWriter writer;
    // Holds the place of the length, which is known only once key and value are in. A deletion of
    // a number key takes 4 bytes of length, 1 of key type, 4 of key and 4 of checksum, so 13 is
    // stored.
    writer.writeUint32(0); // the length, set below
    if (const auto* number = std::get_if<quint32>(&key)) {
        writer.writeByte(0);
        writer.writeUint32(*number);
    } else {
        const QByteArray& text = std::get<QByteArray>(key);
        // The length of a text key is stored in a single byte.
        if (text.size() > 255)
            throw BoxError("box key longer than 255 bytes");
        writer.writeByte(1);
        writer.writeByte(quint8(text.size()));
        for (char byte : text)
            writer.writeByte(quint8(byte));
    }
    QByteArray frame = writer.bytes();
    frame.append(value.data(), value.size());
    qToLittleEndian(quint32(frame.size() + kCrcSize), frame.data());
    char crc[4];
    // Computed after the length is set, so the checksum covers the length as well as key and
    // value.
    qToLittleEndian(boxCrc32(frame), crc);
    frame.append(crc, 4);
    return frame;
}

BoxFrame readBoxFrame(QByteArrayView bytes) {
    BoxFrame frame;
    if (bytes.size() < kLengthSize)
        return frame;
    const quint32 length = qFromLittleEndian<quint32>(bytes.data());
    // The lower bound, 10 bytes, keeps the slices below valid. The upper one refuses a frame cut
    // off at the end of the file.
    if (length < kSmallestFrame || length > quint64(bytes.size()))
        return frame;
    const QByteArrayView body = bytes.first(qsizetype(length) - kCrcSize);
    if (qFromLittleEndian<quint32>(bytes.data() + body.size()) != boxCrc32(body))
        return frame;
    try {
        BoxReader reader(body.sliced(kLengthSize));
        const quint8 keyType = reader.readByte();
        if (keyType == 0) {
            frame.key = reader.readUint32();
        } else if (keyType == 1) {
            const QByteArrayView text = reader.readBytes(reader.readByte());
            frame.key = QByteArray(text.data(), text.size());
        } else {
            return frame;
        }
        // What is left after the key is the value, and nothing left means a deletion. It is a view
        // into bytes, which must outlive the frame.
        frame.value = body.last(reader.remaining());
    } catch (const BoxError&) {
        return frame;
    }
    frame.length = qsizetype(length);
    frame.ok = true;
    return frame;
}

qsizetype findBoxFrame(QByteArrayView bytes, qsizetype from) {
    // Frames carry no start marker, so each offset is tried until length, checksum and key all
    // verify.
    for (qsizetype position = from; position < bytes.size(); ++position) {
        if (readBoxFrame(bytes.sliced(position)).ok)
            return position;
    }
    return bytes.size();
}
