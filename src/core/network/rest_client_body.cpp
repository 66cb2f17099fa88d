#include "core/network/rest_client_body.h"

#include <cstring>

RestClientBody::RestClientBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool RestClientBody::seek(qint64 position) {
    // Moving back over bytes already taken would let the request be written a second time.
    if (m_taken > 0 && position != pos())
        return false;
    return QIODevice::seek(position);
}

qint64 RestClientBody::readData(char* data, qint64 maxSize) {
    const qint64 start = pos();
    const qint64 count = qMin(maxSize, m_bytes.size() - start);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + start, size_t(count));
    m_taken = qMax(m_taken, start + count);
    return count;
}
