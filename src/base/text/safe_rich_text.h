#pragma once

#include <QString>

// Rich text for HTML written outside the app (guest chat messages, dish descriptions from the back end).
// Only plain formatting tags survive, and without their attributes; a link keeps its text but stops being a
// link; pictures, scripts, styles, frames and every other element that could load or run something are
// dropped, those that hold content with their content; comments go; the text is escaped again. The result
// loads no resource and follows no link wherever Qt shows it as rich text.
class SafeRichText {
public:
    static QString fromHtml(const QString& html);
};
