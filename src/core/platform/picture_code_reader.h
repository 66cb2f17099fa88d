#pragma once

#include <QByteArray>
#include <QString>

// Reads the barcodes and QR codes of a picture, every code format enabled.
class PictureCodeReader {
public:
    // The text of the first code found in the encoded picture (PNG, JPEG, ...); empty when the picture holds
    // no code or the first has no text. Throws std::runtime_error when the bytes are not a picture.
    static QString firstCode(const QByteArray& encodedPicture);
};
