/*
 * Escapes a link byte by byte, so "é" becomes "%C3%A9" and a blank "%20".
 */
#include "base/text/link_text.h"

QString percentEncodedLink(const QString& link) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (const char c : link.toUtf8()) {
        // char may be signed; a negative value would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F) {
            encoded.append(c);
            continue;
        }
        encoded.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0x0F]);
    }
    return QString::fromLatin1(encoded);
}
