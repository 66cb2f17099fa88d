/*
 * Turns a reply's bytes into text by splitting its Content-Type into a media type and an optional
 * charset. The two public functions share that parser: decodeReplyText decodes with the outcome,
 * decodesAsUtf8 only predicts it, so a change to the fallbacks in one must be made in the other.
 */
#include "core/network/rest_reply.h"

#include <QStringDecoder>

#include <optional>

namespace {

struct MediaType {
    QByteArray type;
    std::optional<QByteArray> charset;
};

MediaType parseContentType(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    MediaType media{parts.value(0).trimmed().toLower(), std::nullopt};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        // A repeated charset overwrites the earlier one, so the last wins. `Text/HTML;
        // Charset="utf-8"` ends as type text/html with charset utf-8, its quotes removed.
        media.charset = value;
    }
    return media;
}

bool isJson(const QByteArray& mediaType) {
    return mediaType == "application/json" || mediaType.endsWith("+json");
}

} // namespace

QByteArray RestReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString RestReply::text() const {
    return decodeReplyText(header("Content-Type"), body);
}

QString decodeReplyText(const QByteArray& contentType, const QByteArray& body) {
    const MediaType media = parseContentType(contentType);
    if (!media.charset)
        return isJson(media.type) ? QString::fromUtf8(body) : QString::fromLatin1(body);
    QStringDecoder decoder(media.charset->constData());
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

bool decodesAsUtf8(const QByteArray& contentType) {
    const MediaType media = parseContentType(contentType);
    if (!media.charset)
        return isJson(media.type);
    // An unknown charset gives an empty optional, which never equals Utf8; this matches the
    // Latin-1 fallback of decodeReplyText.
    return QStringConverter::encodingForName(media.charset->constData()) == QStringConverter::Utf8;
}
