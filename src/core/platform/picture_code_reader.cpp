/*
 * Decodes the picture with Qt, reduces it to 8-bit grey and lets ZXing search that buffer for
 * codes.
 */
#include "core/platform/picture_code_reader.h"

#include <QImage>

// Result::text() gives UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <stdexcept>

QString PictureCodeReader::firstCode(const QByteArray& encodedPicture) {
    const QImage picture = QImage::fromData(encodedPicture);
    if (picture.isNull())
        throw std::runtime_error("The file is not a picture that can be read");
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels of grey, which must outlive the read. The stride is passed
    // because QImage pads rows to four bytes: 10 pixels take 12.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any);
    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    if (results.empty())
        return {};
    return QString::fromStdString(results.front().text());
}
