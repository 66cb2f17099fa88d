/*
 * Turns a stream of RESP2 bytes into RespValue objects and writes requests in the same wire form.
 * feed() appends to one buffer and next() takes replies from its front, with m_offset marking how
 * far the buffer has been read. A reply is walked once to see whether it is complete and a second
 * time to copy it out. A bulk over the limit switches the reader to discarding, a state kept in
 * m_discard that next() carries on with across feeds until the reply has ended. One feed may
 * complete several replies, so next() has to be called until it gives none.
 */
#include "core/services/realtime/resp_reader.h"

namespace {

// Headers of lengths and counts are short; a status or an error reply may say a little more.
constexpr qsizetype kMaxNumberLine = 24;
constexpr qsizetype kMaxTextLine = 4096;

qint64 readInteger(const QByteArray& line, const char* what) {
    bool ok = false;
    // A number that does not fit 64 bits also leaves ok false, so an overflowing length is thrown
    // and never wraps.
    const qint64 value = line.toLongLong(&ok);
    // toLongLong allows blanks and a sign of "+", which the protocol does not.
    if (!ok || line.isEmpty() || line.front() == ' ' || line.back() == ' ' || line.front() == '+')
        throw RespError(std::string("Not a number in ") + what + ": " +
                        respPrintable(line, kMaxNumberLine).toStdString());
    return value;
}

} // namespace

RespReader::RespReader(Limits limits) : m_limits(limits) {}

qsizetype RespReader::maxBuffered() const {
    // With the default limits this is 8 * (524288 + 24 + 2) + 4096 = 4198608 bytes.
    return m_limits.maxItems * (m_limits.maxBulk + kMaxNumberLine + 2) + kMaxTextLine;
}

void RespReader::feed(const QByteArray& bytes) {
    // Read bytes are cut off only once they make up half of the buffer, so small replies do not
    // each move the rest: with 100 bytes buffered, an offset of 40 stays and one of 50 is cut.
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<RespValue> RespReader::next() {
    if (!m_discard) {
        // A local position, so that an incomplete reply leaves m_offset at its start and the next
        // call parses it again from there.
        qsizetype at = m_offset;
        RespValue value;
        Discard found;
        // A first pass finds whether the reply is complete without copying what it holds.
        if (at >= m_buffer.size())
            return std::nullopt;
        const Step step = readValue(at, value, false, false, found);
        if (step == Step::more)
            return std::nullopt;
        if (step == Step::done) {
            at = m_offset;
            // The buffer has not changed since the first pass, so this one ends in done as well.
            // The first pass added no items, so reusing value does not double them.
            readValue(at, value, false, true, found);
            consume(at);
            return value;
        }
        // The position is now just behind the over-long bulk's header; items of the array that
        // came before it are dropped with it.
        m_discard = found;
        consume(at);
    }
    return readPastDiscarded();
}

std::optional<RespValue> RespReader::readPastDiscarded() {
    Discard& discard = *m_discard;
    for (;;) {
        // With 1000 bytes left to skip and 300 buffered, 300 are taken, 700 stay in bulkLeft and
        // the call gives none until more is fed.
        const qint64 taken = qMin<qint64>(discard.bulkLeft, m_buffer.size() - m_offset);
        discard.bulkLeft -= taken;
        consume(m_offset + taken);
        if (discard.bulkLeft > 0)
            return std::nullopt;
        if (discard.crlfLeft) {
            // The two bytes may arrive in separate feeds; crlfLeft stays set until both are there.
            if (m_buffer.size() - m_offset < 2)
                return std::nullopt;
            if (m_buffer.at(m_offset) != '\r' || m_buffer.at(m_offset + 1) != '\n')
                throw RespError("A bulk not ended by CRLF");
            discard.crlfLeft = false;
            consume(m_offset + 2);
        }
        if (discard.itemsLeft == 0)
            break;
        qsizetype at = m_offset;
        RespValue item;
        Discard next;
        // The remaining items are parsed as nested and without building, so they are still checked
        // for their form.
        const Step step = readValue(at, item, true, false, next);
        if (step == Step::more)
            return std::nullopt;
        --discard.itemsLeft;
        if (step == Step::overLong) {
            // A further over-long bulk is skipped the same way, while discard.length keeps the
            // length of the first.
            discard.bulkLeft = next.bulkLeft;
            discard.crlfLeft = true;
        }
        consume(at);
    }
    // The mark is made before the reset, because discard refers into m_discard.
    RespValue mark{.kind = RespValue::Kind::discarded, .integer = discard.length};
    m_discard.reset();
    return mark;
}

void RespReader::consume(qsizetype at) {
    m_offset = at;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
}

std::optional<QByteArray> RespReader::readLine(qsizetype& at, qsizetype maxLength) const {
    // The end is looked for within the longest line only, so the cap is the same wherever the bytes were cut.
    const qsizetype window = qMin(m_buffer.size() - at, maxLength + 2);
    const qsizetype length = QByteArrayView(m_buffer).sliced(at, window).indexOf("\r\n");
    if (length < 0) {
        // With a limit of 24 the window is 26 bytes, just enough for a full line and its CRLF; a
        // full window without one cannot become valid.
        if (window == maxLength + 2)
            throw RespError("A header line longer than " + std::to_string(maxLength) + " bytes");
        return std::nullopt;
    }
    QByteArray line = m_buffer.mid(at, length);
    at += length + 2;
    return line;
}

RespReader::Step RespReader::readValue(qsizetype& at, RespValue& value, bool nested, bool build, Discard& found) const {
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
        if (length < 0)
            throw RespError("A bulk of " + std::to_string(length) + " bytes");
        if (length > m_limits.maxBulk) {
            found = Discard{.length = length, .bulkLeft = length};
            at = cursor;
            return Step::overLong;
        }
        // The length is already within maxBulk here, so adding 2 cannot overflow.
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
            const Step step = readValue(cursor, item, true, build, found);
            if (step == Step::more)
                return Step::more;
            if (step == Step::overLong) {
                // In an array of 3 whose item at index 1 is too long, 3 - 1 - 1 = 1 item is left
                // to skip.
                found.itemsLeft = count - i - 1;
                at = cursor;
                return Step::overLong;
            }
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
    // PING becomes "*1\r\n$4\r\nPING\r\n". Sizes count bytes, so a word may itself hold spaces or
    // line ends.
    QByteArray out = '*' + QByteArray::number(words.size()) + "\r\n";
    for (const QByteArray& word : words)
        out += '$' + QByteArray::number(word.size()) + "\r\n" + word + "\r\n";
    return out;
}

QString respPrintable(const QByteArray& text, qsizetype maxLength) {
    QString line = QString::fromUtf8(text);
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    if (line.size() <= maxLength)
        return line;
    // A surrogate pair is not split at the cut. maxLength has to be at least 1 for a text that
    // gets here, and the mark comes on top of it.
    const qsizetype cut = line.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
    return line.left(cut) + QChar(0x2026);
}
