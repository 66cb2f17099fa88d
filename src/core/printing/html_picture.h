#pragma once

#include <QImage>
#include <QString>

// Draws an HTML page laid out `cssWidth` CSS pixels wide at `scale` device pixels per CSS pixel, on the
// page's background; as tall as its content. Qt's rich text engine does the layout.
QImage renderHtmlPicture(const QString& html, double cssWidth, double scale);
