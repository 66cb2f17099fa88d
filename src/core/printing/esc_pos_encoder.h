#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The ESC/POS commands of a receipt on 80 mm paper (558 dots, 48 characters of font A per line). Text goes
// out as Latin-1 without a code-page command. The encoder starts left-aligned and sends an alignment only
// when it changes. A text or QR code that cannot be encoded throws std::invalid_argument.
class EscPosEncoder {
public:
    enum class Align { left, center, right };

    static constexpr int kPaperDots = 558;
    static constexpr int kCharactersPerLine = 48;
    static constexpr int kQrModuleDots = 8;
    // The most bytes whose QR code (level L, byte mode) fits the paper at kQrModuleDots: version 13, 69
    // modules, 552 dots. A printer does not print a wider symbol.
    static constexpr int kQrBytesOnPaper = 425;

    // The text on its own line.
    void text(const QString& text, Align align);
    // A left-aligned line of "-" across the paper.
    void rule();
    // The picture at line spacing 0, one band of 24 dot rows per line, in as many columns as it is wide
    // (24-dot double density); a dot is printed where the pixel is dark. The bands cover the height padded
    // up to the next multiple of 24 strictly above it.
    void image(const QImage& picture, Align align);
    // A QR code of the text's Latin-1 bytes: module size 8, error correction level L; at most kQrBytesOnPaper
    // bytes. The store command gives the length in two bytes.
    void qrCode(const QString& data, Align align);
    void feed(int lines);
    // A full cut.
    void cut();

    const QByteArray& bytes() const { return m_bytes; }

private:
    void setStyles(Align align);
    void qrFunction(char function, const QByteArray& parameters);

    QByteArray m_bytes;
    Align m_align = Align::left;
};
