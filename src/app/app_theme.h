#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

// The look of the whole application, built from the current palette (CustomStyle) and the fixed
// styles (StyleConfig). Widgets opt into the roles below with the dynamic property "role":
//   "appBar"       a bar at the top of a page, in the palette's app-bar colour (set WA_StyledBackground)
//   "appBarTitle"  its title label
//   "chip"         a rounded grey chip (a label or a checkable button)
//   "listTitle", "listSubtitle"   the two lines of a list row
//   "divider"      a thin horizontal rule
//   "messageBar"   the short message at the bottom of the window
class AppTheme {
public:
    static QString styleSheet();
    static QPalette palette();
    static QFont font();
    // The background of every window, also before the look is applied.
    static QColor windowColor();
    // Sets palette, font and style sheet on the application; a style sheet that did not change is
    // not set again, since setting one repolishes every widget.
    static void apply(QApplication& app);
};
