#pragma once

#include "base/records/date_time.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// What the header of an order's QR slip names; inserted into the HTML as text.
struct O2OQrSlipValues {
    QString restaurantName;
    QString restaurantAddress;
    QString orderCode;
    QString tableName;
};

// The slip header: the restaurant's name and address, the order code and the table, as an HTML page of
// 80 mm at 96 pixels per inch.
QString o2oQrSlipTemplate(const O2OQrSlipValues& values);

// The slip's bytes: the header picture resized to the paper's 558 dots (height in proportion, linear
// interpolation), centred; a rule; the QR code of the link, centred; a rule; the footer and the print date
// ("Sunday, 13/12/2026 16:20:05"), centred; five empty lines and a full cut. The link goes into the code
// percent-encoded (percentEncodedLink), as on screen. Throws std::invalid_argument when it is too long for a
// QR code that fits the paper, or the picture is empty.
QByteArray o2oQrSlipBytes(const QImage& header, const QString& link, const DateTime& printedAt);
