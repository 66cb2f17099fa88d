/*
 * Builds the application's look as a palette, a font and a style sheet, and sets them on the
 * QApplication. The colours come from the constants below and from CustomStyle, the sizes from
 * StyleConfig and ScreenUtil. styleSheet() fills the named places of one text template with these
 * values, and apply() puts the parts in force. Nothing is cached here, so a change of the palette
 * or of the screen size shows only after apply() is called again.
 */
#include "app/app_theme.h"

#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The values are written as 0xAARRGGBB, and fromRgba keeps the top byte as alpha, so FF makes each
// of these colours opaque.
const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);
const QColor kBlack = QColor::fromRgba(0xFF000000);
const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kGrey100 = QColor::fromRgba(0xFFF5F5F5);
const QColor kGrey200 = QColor::fromRgba(0xFFEEEEEE);
const QColor kGrey300 = QColor::fromRgba(0xFFE0E0E0);
const QColor kText = QColor::fromRgba(0xFF1F1F1F);

// Writes a colour the way a style sheet reads it: #rrggbb when opaque, such as #9e9e9e for kGrey,
// and #aarrggbb otherwise, so that the alpha is not lost.
QString hex(const QColor& color) {
    return color.alpha() == 255 ? color.name() : color.name(QColor::HexArgb);
}

// Rounds to whole pixels, so 56.3 becomes "56px" and 56.5 becomes "57px". Small changes of the
// screen size therefore often give the same text, and apply() then has no new sheet to set.
QString px(double value) {
    return QString::number(qRound(value)) + QStringLiteral("px");
}

// The template of the style sheet; %{name} places are filled from the palette and the fixed styles.
const char* const kTemplate = R"(
QMainWindow, QDialog, QStackedWidget#navigator { background: %{white}; }
QDialog { border-radius: %{radiusLarge}; }
QDialog[role="bottomSheet"] { border-bottom-left-radius: 0; border-bottom-right-radius: 0; }

*[role="appBar"] { background: %{bgAppbar}; min-height: %{appBarHeight}; }
*[role="appBar"] QLabel, *[role="appBarTitle"] {
    color: %{tcAppbar}; font-size: %{appBarTitleSize}; font-weight: 900; background: transparent;
}
*[role="appBar"] QToolButton {
    color: %{tcAppbar}; background: transparent; border: none; border-radius: %{radiusLarge};
    qproperty-iconSize: 32px 32px;
}
*[role="appBar"] QToolButton:hover { background: rgba(255, 255, 255, 38); }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QComboBox {
    background: %{grey100}; border: 1px solid transparent; border-radius: %{radiusLarge};
    padding: 15px; selection-background-color: %{mainColor}; selection-color: %{white};
}
QTextEdit, QPlainTextEdit { padding: 7px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QTimeEdit:focus, QComboBox:focus { border: 1px solid %{mainColor}; }
QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: %{grey}; }
QComboBox::drop-down { border: none; width: 36px; }
QComboBox QAbstractItemView {
    background: %{white}; border: 1px solid %{grey200}; border-radius: %{radiusSmall}; padding: 4px;
    selection-background-color: %{grey200}; selection-color: %{text}; outline: none;
}

QPushButton {
    background: %{mainColor}; color: %{white}; border: none; border-radius: %{radiusLarge};
    padding: 12px 24px; min-height: 24px; font-weight: 600;
}
QPushButton:hover { background: %{mainHover}; }
QPushButton:pressed { background: %{mainPressed}; }
QPushButton:disabled { background: %{grey300}; color: %{grey}; }
QPushButton:flat { background: transparent; color: %{mainColor}; }
QPushButton:flat:hover { background: %{mainTint}; }

QToolButton { border: none; border-radius: %{radiusLarge}; padding: 6px; background: transparent; }
QToolButton:hover { background: rgba(0, 0, 0, 15); }
QToolButton:pressed { background: rgba(0, 0, 0, 30); }

*[role="chip"] {
    background: %{grey200}; color: %{text}; border: none; border-radius: 16px; padding: 6px 16px;
    min-height: 20px; font-weight: 500;
}
QPushButton[role="chip"]:checked { background: %{mainColor}; color: %{white}; }

*[role="listTitle"] { color: %{black}; font-weight: 400; }
*[role="listSubtitle"] { color: %{grey}; font-weight: 400; }
QListView, QTreeView, QTableView { background: %{white}; border: none; outline: none; }
QListView::item, QTreeView::item { border-radius: %{radiusSmall}; color: %{black}; }
QListView::item:selected, QTreeView::item:selected { background: %{mainTint}; color: %{black}; }
QHeaderView::section { background: %{grey100}; border: none; padding: 8px; font-weight: 600; }

*[role="divider"] { background: %{grey100}; border: none; min-height: 1px; max-height: 1px; }
*[role="messageBar"] QLabel { %{textRegular} color: %{white}; }

QCheckBox, QRadioButton { spacing: 10px; }
QCheckBox::indicator, QRadioButton::indicator { width: 22px; height: 22px; }

QProgressBar { background: %{grey200}; border: none; border-radius: 4px; max-height: 8px; text-align: center; }
QProgressBar::chunk { background: %{mainColor}; border-radius: 4px; }

QTabBar::tab { background: transparent; padding: 12px 20px; border: none; color: %{grey}; font-weight: 600; }
QTabBar::tab:selected { color: %{mainColor}; border-bottom: 3px solid %{mainColor}; }
QTabWidget::pane { border: none; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: rgba(0, 0, 0, 70); border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QMenu { background: %{white}; border: 1px solid %{grey200}; border-radius: %{radiusSmall}; padding: 6px; }
QMenu::item { padding: 10px 24px; border-radius: 6px; }
QMenu::item:selected { background: %{grey100}; color: %{text}; }
QToolTip { background: %{text}; color: %{white}; border: none; border-radius: 6px; padding: 6px 10px; }
)";

} // namespace

// Pairs each place name of the template with its current value and replaces them one after
// another. A new %{name} in the template needs an entry in this list, since a place without one
// stays in the sheet as plain text.
QString AppTheme::styleSheet() {
    const StyleConfig& style = styleConfig();
    // The tint is a copy of the main colour, so setting its alpha leaves CustomStyle untouched. An
    // alpha of 40 out of 255 is about 16 percent, which lets the background show through behind
    // flat buttons under the mouse and selected rows.
    QColor tint = CustomStyle::mainColor;
    tint.setAlpha(40);
    // The hover and pressed shades follow the main colour: lighter(108) multiplies its HSV value
    // by 1.08 and darker(115) divides it by 1.15, so a value of 200 becomes 216 or about 174. The
    // textRegular entry is a run of whole declarations, not a single value. The template writes
    // "color" straight after it, so css() has to end with a semicolon, and the white set there
    // wins over a colour in that run.
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("white"), hex(kWhite)},
        {QStringLiteral("black"), hex(kBlack)},
        {QStringLiteral("text"), hex(kText)},
        {QStringLiteral("grey100"), hex(kGrey100)},
        {QStringLiteral("grey200"), hex(kGrey200)},
        {QStringLiteral("grey300"), hex(kGrey300)},
        {QStringLiteral("grey"), hex(kGrey)},
        {QStringLiteral("mainColor"), hex(CustomStyle::mainColor)},
        {QStringLiteral("mainHover"), hex(CustomStyle::mainColor.lighter(108))},
        {QStringLiteral("mainPressed"), hex(CustomStyle::mainColor.darker(115))},
        {QStringLiteral("mainTint"),
         QStringLiteral("rgba(%1, %2, %3, %4)").arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha())},
        {QStringLiteral("bgAppbar"), hex(CustomStyle::bgAppbar)},
        {QStringLiteral("tcAppbar"), hex(CustomStyle::tcAppbar)},
        {QStringLiteral("radiusLarge"), px(style.radiusLarge)},
        {QStringLiteral("radiusSmall"), px(style.radiusSmall)},
        {QStringLiteral("appBarHeight"), px(ScreenUtil::sp(56))},
        {QStringLiteral("appBarTitleSize"), px(ScreenUtil::sp(15))},
        {QStringLiteral("textRegular"), style.textRegular.css()},
    };
    QString sheet = QString::fromUtf8(kTemplate);
    // The closing brace is part of the searched text, so "grey" does not match inside %{grey100}
    // and the order of the list does not matter for such names. Each replace fills all places with
    // that name.
    for (const auto& [name, value] : values)
        sheet.replace(QStringLiteral("%{") + name + QLatin1Char('}'), value);
    return sheet;
}

// The same white as the Window role of palette() and the QMainWindow rule of the sheet, so the
// background keeps its colour when the look is applied over a window that is already showing.
// Change the three together.
QColor AppTheme::windowColor() {
    return kWhite;
}

// Gives the colours to whatever takes them from the palette and not from the style sheet. It uses
// the same constants as the sheet, so both sources agree.
QPalette AppTheme::palette() {
    QPalette palette;
    palette.setColor(QPalette::Window, kWhite);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Base, kWhite);
    palette.setColor(QPalette::AlternateBase, kGrey100);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Button, kGrey200);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::Highlight, CustomStyle::mainColor);
    palette.setColor(QPalette::HighlightedText, kWhite);
    palette.setColor(QPalette::Link, CustomStyle::mainColor);
    palette.setColor(QPalette::PlaceholderText, CustomStyle::tcHintText);
    palette.setColor(QPalette::ToolTipBase, kText);
    palette.setColor(QPalette::ToolTipText, kWhite);
    // Setting a role without a group fills the active, inactive and disabled groups at once. These
    // three lines must stay below the general ones, or the grey of disabled text would be
    // overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, kGrey);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kGrey);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kGrey);
    return palette;
}

// Where Noto Sans is not installed, the style hint steers Qt to another sans-serif family. The
// regular text style then builds its font on this base.
QFont AppTheme::font() {
    QFont base(QStringLiteral("Noto Sans"));
    base.setStyleHint(QFont::SansSerif);
    return styleConfig().textRegular.font(base);
}

// The order matters: switching the application style resets the palette, so the style has to be in
// place before setPalette.
void AppTheme::apply(QApplication& app) {
    // setStyle takes ownership of the created style, so it is not deleted here.
    if (QApplication::style()->name() != QStringLiteral("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette());
    app.setFont(font());
    const QString sheet = styleSheet();
    if (sheet != app.styleSheet())
        app.setStyleSheet(sheet);
}
