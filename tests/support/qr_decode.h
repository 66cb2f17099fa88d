#pragma once

#include <QImage>
#include <QString>

namespace zanthor::test {

// What a QR reader finds in the picture; empty when it finds no code.
QString decodeQr(const QImage& picture);

} // namespace zanthor::test
