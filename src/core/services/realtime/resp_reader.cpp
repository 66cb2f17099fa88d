#include "core/services/realtime/resp_reader.h"

namespace {

// Headers of lengths and counts are short; a status or an error reply may say a little more.
constexpr qsizetype kMaxNumberLine = 24;
constexpr qsizetype kMaxTextLine = 4096;

qint64 readInteger(const QByteArray& line, const char* what) {
    bool ok = false;
    const qint64 value = line.toLongLong(&ok);
    // toLongLong allows blanks and a sign of "+", which the protocol does not.
    if (!ok || line.isEmpty() || line.front() == ' ' || line.back() == ' ' || line.front() == '+')
        throw RespError(std::string("Not a number in ") + what + ": " + line.left(kMaxNumberLine).toStdString());
    return value;
}

} // namespace

RespReader::RespReader(Limits limits) : m_limits(limits) {}

qsizetype RespReader::maxBuffered() const {
    return m_limits.maxItems * (m_limits.maxBulk + kMaxNumberLine + 2) + kMaxTextLine;
}

void RespReader::feed(const QByteArray& bytes) {
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<RespValue> RespReader::next() {
    qsizetype at = m_offset;
    RespValue value;
    // A first pass finds whether the reply is complete without copying what it holds.
    if (at >= m_buffer.size() || readValue(at, value, false, false) == Step::more)
        return std::nullopt;
    at = m_offset;
    readValue(at, value, false, true);
    m_offset = at;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return value;
}

std::optional<QByteArray> RespReader::readLine(qsizetype& at, qsizetype maxLength) const {
    const qsizetype end = m_buffer.indexOf("\r\n", at);
    const qsizetype length = (end < 0 ? m_buffer.size() : end) - at;
    if (length > maxLength)
        throw RespError("A header line longer than " + std::to_string(maxLength) + " bytes");
    if (end < 0)
        return std::nullopt;
    QByteArray line = m_buffer.mid(at, length);
    at = end + 2;
    return line;
}

RespReader::Step RespReader::readValue(qsizetype& at, RespValue& value, bool nested, bool build) const {
    if (at >= m_buffer.size())
        return Step::more;
    const char type = m_buffer.at(at);
    qsizetype cursor = at + 1;
    const qsizetype maxLine = type == '+' || type == '-' ? kMaxTextLine : kMaxNumberLine;
    const std::optional<QByteArray> line = readLine(cursor, maxLine);
    if (!line)
        return Step::more;
    switch (type) {
    case '+':
    case '-':
        value.kind = type == '+' ? RespValue::Kind::status : RespValue::Kind::error;
        value.text = *line;
        break;
    case ':':
        value.kind = RespValue::Kind::integer;
        value.integer = readInteger(*line, "an integer");
        break;
    case '$': {
        const qint64 length = readInteger(*line, "a bulk header");
        if (length == -1) {
            value.kind = RespValue::Kind::null;
            break;
        }
        if (length < 0 || length > m_limits.maxBulk)
            throw RespError("A bulk of " + std::to_string(length) + " bytes, over the limit of " +
                            std::to_string(m_limits.maxBulk));
        if (m_buffer.size() - cursor < length + 2)
            return Step::more;
        if (m_buffer.at(cursor + length) != '\r' || m_buffer.at(cursor + length + 1) != '\n')
            throw RespError("A bulk not ended by CRLF");
        value.kind = RespValue::Kind::bulk;
        if (build)
            value.text = m_buffer.mid(cursor, length);
        cursor += length + 2;
        break;
    }
    case '*': {
        if (nested)
            throw RespError("An array inside an array");
        const qint64 count = readInteger(*line, "an array header");
        if (count == -1) {
            value.kind = RespValue::Kind::null;
            break;
        }
        if (count < 0 || count > m_limits.maxItems)
            throw RespError("An array of " + std::to_string(count) + " items, over the limit of " +
                            std::to_string(m_limits.maxItems));
        value.kind = RespValue::Kind::array;
        for (qint64 i = 0; i < count; ++i) {
            RespValue item;
            if (readValue(cursor, item, true, build) == Step::more)
                return Step::more;
            if (build)
                value.items << std::move(item);
        }
        break;
    }
    default:
        throw RespError("An unknown reply type byte " + std::to_string(int(static_cast<unsigned char>(type))));
    }
    at = cursor;
    return Step::done;
}

QByteArray respCommand(const QList<QByteArray>& words) {
    QByteArray out = '*' + QByteArray::number(words.size()) + "\r\n";
    for (const QByteArray& word : words)
        out += '$' + QByteArray::number(word.size()) + "\r\n" + word + "\r\n";
    return out;
}
