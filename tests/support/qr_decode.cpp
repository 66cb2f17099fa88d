/*
 * Has ZXing search a greyscale copy of the picture for QR codes only and reads the bytes found as
 * UTF-8.
 */
#include "support/qr_decode.h"

#include <ZXing/ReadBarcode.h>

namespace zanthor::test {

QString decodeQr(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels of the grey copy, and QImage may pad its rows, hence the
    // explicit row length.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    const ZXing::ByteArray& bytes = result.bytes();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace zanthor::test
