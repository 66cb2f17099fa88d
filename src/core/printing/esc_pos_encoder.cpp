/*
 * Builds a receipt as one growing byte buffer, to which each call appends its commands in the
 * order they will print. Text and QR data are converted and checked before anything is appended,
 * so a refused value leaves the buffer as it was. setStyles remembers the last alignment sent, so
 * an alignment command appended elsewhere would put m_align out of step with the printer.
 */
#include "core/printing/esc_pos_encoder.h"

#include <QPainter>

#include <stdexcept>

namespace {

constexpr char ESC = 0x1B;
constexpr char FS = 0x1C;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;
constexpr int kBandDots = 24;

QByteArray latin1(const QString& text) {
    // toLatin1 replaces characters it cannot hold instead of failing, so they are refused first: é
    // (U+00E9) passes, ế (U+1EBF) throws.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            throw std::invalid_argument("text outside Latin-1");
    }
    return text.toLatin1();
}

char alignCode(EscPosEncoder::Align align) {
    switch (align) {
    case EscPosEncoder::Align::left:
        return '0';
    case EscPosEncoder::Align::center:
        return '1';
    case EscPosEncoder::Align::right:
        return '2';
    }
    return '0';
}

// Low byte first: 558 is 0x022E and goes out as 2E 02.
void appendLowHigh(QByteArray& bytes, int value) {
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// The picture over white, so that transparent pixels print nothing.
QImage opaque(const QImage& picture) {
    QImage result(picture.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    return result;
}

} // namespace

void EscPosEncoder::setStyles(Align align) {
    if (align != m_align) {
        m_bytes.append(ESC).append('a').append(alignCode(align));
        m_align = align;
    }
    // Kanji mode off.
    m_bytes.append(FS).append('.');
}

void EscPosEncoder::text(const QString& text, Align align) {
    const QByteArray encoded = latin1(text);
    // Print position back to the line start.
    m_bytes.append(ESC).append('$').append('\0').append('\0');
    setStyles(align);
    m_bytes.append(encoded).append(LF);
}

void EscPosEncoder::rule() {
    text(QString(kCharactersPerLine, u'-'), Align::left);
}

void EscPosEncoder::image(const QImage& picture, Align align) {
    setStyles(align);
    const QImage source = opaque(picture);
    const int width = source.width();
    // 50 rows give 50 / 24 + 1 = 3 bands. 48 rows also give 3, the last one blank.
    const int bands = source.height() / kBandDots + 1;
    m_bytes.append(ESC).append('3').append('\0');
    for (int band = 0; band < bands; ++band) {
        // ESC * 33: 24-dot double density.
        m_bytes.append(ESC).append('*').append(char(33));
        appendLowHigh(m_bytes, width);
        // Three bytes per column, from top to bottom, with the highest bit uppermost. Row 10 is
        // bit 0x80 >> 2 = 0x20 of the column's second byte.
        QByteArray columns(qsizetype(width) * 3, '\0');
        for (int row = 0; row < kBandDots; ++row) {
            const int y = band * kBandDots + row;
            // Rows below the picture keep their zero bits and print nothing.
            if (y >= source.height())
                break;
            const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            const char bit = char(0x80 >> (row % 8));
            for (int x = 0; x < width; ++x) {
                if (qGray(pixels[x]) < 128)
                    columns[x * 3 + row / 8] = char(columns[x * 3 + row / 8] | bit);
            }
        }
        m_bytes.append(columns).append(LF);
    }
    // Back to the default line spacing; at 0 the text lines that follow would not be spaced.
    m_bytes.append(ESC).append('2');
}

void EscPosEncoder::qrFunction(char function, const QByteArray& parameters) {
    // GS ( k pL pH cn fn parameters, with cn 49 (QR code).
    m_bytes.append(GS).append('(').append('k');
    // The length also counts cn and fn, hence + 2: one parameter byte gives 3, sent as 03 00.
    appendLowHigh(m_bytes, int(parameters.size()) + 2);
    m_bytes.append('1').append(function).append(parameters);
}

void EscPosEncoder::qrCode(const QString& data, Align align) {
    const QByteArray encoded = latin1(data);
    if (encoded.size() > kQrBytesOnPaper)
        throw std::invalid_argument("QR code wider than the paper");
    setStyles(align);
    // Size and error correction are set before the data is stored, and the print command comes
    // last because it prints what is stored.
    qrFunction('C', QByteArray(1, char(kQrModuleDots)));
    qrFunction('E', QByteArray(1, '0'));
    // The leading '0' counts as a parameter: 425 data bytes give a length of 428, sent as AC 01.
    qrFunction('P', '0' + encoded);
    qrFunction('Q', QByteArray(1, '0'));
}

void EscPosEncoder::feed(int lines) {
    m_bytes.append(QByteArray(lines, LF));
}

void EscPosEncoder::cut() {
    m_bytes.append(GS).append('V').append('0');
}
