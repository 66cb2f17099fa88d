/*
 * Takes a recorded multipart request apart so that tests can look at its fields and files. The
 * boundary from the Content-Type header gives the delimiter, and the body is walked from one
 * delimiter to the next, each stretch between two of them becoming one part.
 */
#include "support/multipart_form.h"

#include <QRegularExpression>

namespace zanthor::test {

namespace {

QString dispositionValue(const QByteArray& disposition, const QString& key) {
    // The character required before the key keeps "name" from matching inside "filename".
    const QRegularExpression pattern(QStringLiteral("[; ]%1=\"([^\"]*)\"").arg(key));
    const auto match = pattern.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QList<FormPart> formParts(const RecordedRequest& request) {
    const QByteArray type = request.header("Content-Type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    if (!type.startsWith(prefix))
        return {};
    const QByteArray delimiter = "--" + type.mid(prefix.size());
    QList<FormPart> parts;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // Two dashes right after a delimiter mark the end of the form.
        if (request.body.mid(start, 2) == "--")
            break;
        // A part counts only when another delimiter follows it, so one cut off at the end is left
        // out.
        const qsizetype next = request.body.indexOf(delimiter, start);
        if (next < 0)
            break;
        // Each part: CRLF, headers, blank line, body, CRLF before the next delimiter.
        const QByteArray chunk = request.body.mid(start + 2, next - start - 4);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray& line : chunk.left(split).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            const QByteArray name = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionValue(value, QStringLiteral("name"));
                // The file name stays unset for a plain field, which tells it from a file sent
                // with an empty name.
                if (value.contains("filename="))
                    part.fileName = dispositionValue(value, QStringLiteral("filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.body = chunk.mid(split + 4);
        parts << part;
        at = next;
    }
    return parts;
}

QStringList partNames(const QList<FormPart>& parts) {
    QStringList names;
    for (const FormPart& part : parts)
        names << part.name;
    return names;
}

} // namespace zanthor::test
