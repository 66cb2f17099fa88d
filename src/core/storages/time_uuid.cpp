/*
 * Builds UUID text from the clock, a sequence and a node. The last two are drawn at the first call
 * and kept for the process, so distinct results within it rest on a timestamp that rises with each
 * call.
 */
#include "core/storages/time_uuid.h"

#include "base/async/clock.h"

#include <QRandomGenerator>

namespace {

// 100-nanosecond intervals between 1582-10-15 (the Gregorian reform) and 1970-01-01.
constexpr quint64 kGregorianOffset = 0x01B21DD213814000ULL;

} // namespace

QString TimeUuid::generate() {
    static quint64 lastTimestamp = 0;
    static const quint16 clockSequence = quint16(QRandomGenerator::system()->generate() & 0x3FFF);
    static const quint64 node = (QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;

    // Microseconds times 10 are 100-nanosecond units: 1 microsecond after 1970 gives the offset
    // plus 10.
    quint64 timestamp = quint64(Clock::system()->now().microsecondsSinceEpoch()) * 10 + kGregorianOffset;
    // A second call in the same microsecond, or a clock set back, takes the last timestamp plus 1.
    if (timestamp <= lastTimestamp)
        timestamp = lastTimestamp + 1;
    lastTimestamp = timestamp;

    const quint32 timeLow = quint32(timestamp & 0xFFFFFFFFULL);
    const quint16 timeMid = quint16((timestamp >> 32) & 0xFFFF);
    // The top four bits carry the version: 0x01EF becomes 0x11EF.
    const quint16 timeHighAndVersion = quint16(((timestamp >> 48) & 0x0FFF) | 0x1000);
    const quint16 sequenceAndVariant = quint16(clockSequence | 0x8000);
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(timeLow, 8, 16, QLatin1Char('0'))
        .arg(timeMid, 4, 16, QLatin1Char('0'))
        .arg(timeHighAndVersion, 4, 16, QLatin1Char('0'))
        .arg(sequenceAndVariant, 4, 16, QLatin1Char('0'))
        .arg(node, 12, 16, QLatin1Char('0'));
}
