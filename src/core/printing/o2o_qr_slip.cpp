/*
 * Supplies the two ends of building a slip: the header's HTML and the final printer bytes. The
 * caller renders the HTML in between, since o2oQrSlipBytes takes a finished picture. That function
 * fits the picture to the paper and drives one encoder, whose calls stand in the order of the
 * printout. A throw at any step means no bytes are returned, so there is no partial slip.
 */
#include "core/printing/o2o_qr_slip.h"

#include "base/text/link_text.h"
#include "core/printing/esc_pos_encoder.h"

#include <QLocale>

#include <stdexcept>

namespace {

// Must stay within Latin-1, or the encoder throws and no slip is built.
const QString kFooter = QStringLiteral("Powered by Zanthor.,JSC");

} // namespace

QString o2oQrSlipTemplate(const O2OQrSlipValues& values) {
    // The four values are filled in by one arg call, so a "%3" inside a restaurant name is not
    // taken for a marker.
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html lang=\"en\">\n"
                          "<head>\n"
                          "<meta charset=\"UTF-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                          "<title>RECEIPT</title>\n"
                          "<style>\n"
                          "body, p { margin: 0; padding: 0; font-weight: normal; }\n"
                          "h3, h4 { text-align: center; padding: 0; margin: 0; }\n"
                          "h3 { font-size: 21px; }\n"
                          "h4 { font-size: 20px; }\n"
                          "body { background: #eee; width: 302.36px; }\n"
                          "</style>\n"
                          "</head>\n"
                          "<body>\n"
                          "<h3>%1</h3>\n"
                          "<p style=\"font-size: 13px;text-align: center;\">%2</p>\n"
                          "<br>\n"
                          "<h4>ĐƠN BÀN: %3</h4>\n"
                          "<h4>BÀN: %4</h4>\n"
                          "</body>\n"
                          "</html>\n")
        .arg(values.restaurantName.toHtmlEscaped(), values.restaurantAddress.toHtmlEscaped(),
             values.orderCode.toHtmlEscaped(), values.tableName.toHtmlEscaped());
}

QByteArray o2oQrSlipBytes(const QImage& header, const QString& link, const DateTime& printedAt) {
    if (header.isNull() || header.width() <= 0)
        throw std::invalid_argument("no header picture");
    // A 908 by 300 header becomes 558 by 184 (300 * 558 / 908 = 184.4). The minimum of 1 keeps a
    // very flat picture from vanishing.
    const int height = std::max(1, qRound(double(header.height()) * EscPosEncoder::kPaperDots / header.width()));
    const QImage picture =
        header.scaled(EscPosEncoder::kPaperDots, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The fixed English locale keeps the day name within Latin-1, which the encoder demands.
    const QString date = QLocale(QLocale::English)
                             .toString(printedAt.toLocal().toQDateTime(), QStringLiteral("dddd, dd/MM/yyyy HH:mm:ss"));

    EscPosEncoder encoder;
    encoder.image(picture, EscPosEncoder::Align::center);
    encoder.rule();
    // The size limit applies to the encoded link, so characters that the encoding lengthens count
    // at their longer form.
    encoder.qrCode(percentEncodedLink(link), EscPosEncoder::Align::center);
    encoder.rule();
    encoder.text(kFooter, EscPosEncoder::Align::center);
    encoder.text(date, EscPosEncoder::Align::center);
    encoder.feed(5);
    encoder.cut();
    return encoder.bytes();
}
