/*
 * Lays the HTML out in a QTextDocument, sizes a picture from the resulting height and paints the
 * document into it enlarged.
 */
#include "core/printing/html_picture.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

namespace {

const QColor kDefaultBackground = Qt::white;

} // namespace

QImage renderHtmlPicture(const QString& html, double cssWidth, double scale) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(cssWidth);
    // The height depends on how the text wraps, so it is read after the width is set. Rounding up
    // keeps the last partial row.
    const QSize size(int(std::ceil(cssWidth * scale)), int(std::ceil(document.size().height() * scale)));
    if (size.isEmpty())
        return {};
    QImage picture(size, QImage::Format_RGB32);
    const QBrush background = document.rootFrame()->frameFormat().background();
    picture.fill(background.style() == Qt::NoBrush ? kDefaultBackground : background.color());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling the painter, not a finished picture, draws the glyphs at full resolution.
    painter.scale(scale, scale);
    document.drawContents(&painter);
    return picture;
}
