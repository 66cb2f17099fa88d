#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDialog;
class QLabel;
class QWidget;

namespace zanthor::test {

// A name from outside that, taken for markup, would draw a picture of the device and a bold word.
inline const QString kMarkupName = QStringLiteral("<img src=\"file:///usr/share/pixmaps/debian-logo.png\"><b>Phở</b>");
// That name as a JSON string, quotes included, to put into a reply of the back end.
QByteArray markupNameAsJson();

// The text a label draws: its markup rendered when Qt takes it for rich text, else the string itself.
QString shownText(const QLabel* label);
// The text a widget's tooltip draws, by the rule of a tooltip: rich text when it looks like markup.
QString shownToolTip(const QWidget* widget);
// The labels and tooltips under the root (itself included) that carry the text but do not draw it as typed,
// by object name; "nothing carries it" when none carries it at all.
QStringList notShownAsTyped(const QWidget* root, const QString& text);

// What keeps the dialog's text from being read whole, or its buttons from being pressed; empty when nothing does.
// The text must be as high as its lines at its width and either lie whole in view or in a scroll area that scrolls
// over all of it; the dialog must lie within its window, each of its buttons whole in view and enabled.
QStringList cutFromView(const QDialog* dialog, const QLabel* text);

} // namespace zanthor::test
