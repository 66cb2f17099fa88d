/*
 * Provides the text styles, corner geometry and colour palettes that the interface draws with. A
 * style id passed to updateStyle selects one column of a table, applyPalette writes that column
 * into the static CustomStyle members, and the notifier's signal follows once they are written.
 * The members are shared by the whole program and some columns skip some of them, so the colours
 * in force can depend on the palettes applied earlier. Text sizes are separate from this and are
 * fixed when styleConfig is first called.
 */
#include "ui/kit/style.h"

#include "base/l10n/l10n.h"
#include "ui/kit/screen_util.h"

#include <array>

// This and the next two methods change a copy, so they can be chained on the shared styles of
// styleConfig without altering them.
TextStyle TextStyle::withSize(double size) const {
    auto next = *this;
    next.fontSize = size;
    return next;
}

TextStyle TextStyle::withWeight(int weight) const {
    auto next = *this;
    next.fontWeight = weight;
    return next;
}

TextStyle TextStyle::withColor(const QColor& color) const {
    auto next = *this;
    next.color = color;
    return next;
}

// Pixel sizes are whole numbers, so 14.6 becomes 15. An unset weight leaves the base font's
// weight, and the colour is left out because a QFont holds none.
QFont TextStyle::font(const QFont& base) const {
    QFont font = base;
    font.setPixelSize(qRound(fontSize));
    if (fontWeight)
        font.setWeight(QFont::Weight(*fontWeight));
    return font;
}

QString TextStyle::css() const {
    QString text = QStringLiteral("font-size: %1px;").arg(qRound(fontSize));
    if (fontWeight)
        text += QStringLiteral(" font-weight: %1;").arg(*fontWeight);
    // HexArgb keeps the alpha: 0x8A000000 is written as #8a000000, where the default name format
    // would drop the transparency.
    if (color)
        text += QStringLiteral(" color: %1;").arg(color->name(QColor::HexArgb));
    return text;
}

// Runs clockwise from the end of the top-left corner. arcTo takes the box of the full circle and
// counts angles counter-clockwise from three o'clock, hence the sweeps of -90. For a 100 by 50
// rectangle at the origin with radius 8, the top line ends at (92, 0) and the arc in the box (84,
// 0, 16, 16) ends at (100, 8). A zero radius leaves a square corner. Radii are not reduced to fit,
// so the two on a side must not add up to more than its length.
QPainterPath RoundedRectangleBorder::path(const QRectF& rect) const {
    const auto& r = borderRadius;
    QPainterPath path;
    path.moveTo(rect.left() + r.topLeft, rect.top());
    path.lineTo(rect.right() - r.topRight, rect.top());
    path.arcTo(rect.right() - 2 * r.topRight, rect.top(), 2 * r.topRight, 2 * r.topRight, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r.bottomRight);
    path.arcTo(rect.right() - 2 * r.bottomRight, rect.bottom() - 2 * r.bottomRight, 2 * r.bottomRight,
               2 * r.bottomRight, 0, -90);
    path.lineTo(rect.left() + r.bottomLeft, rect.bottom());
    path.arcTo(rect.left(), rect.bottom() - 2 * r.bottomLeft, 2 * r.bottomLeft, 2 * r.bottomLeft, 270, -90);
    path.lineTo(rect.left(), rect.top() + r.topLeft);
    path.arcTo(rect.left(), rect.top(), 2 * r.topLeft, 2 * r.topLeft, 180, -90);
    path.closeSubpath();
    return path;
}

// The regular style leaves its weight unset, so font() keeps the base font's weight and css()
// writes none. No style here sets a colour.
StyleConfig::StyleConfig(double fontSize14)
    : textRegular{fontSize14, std::nullopt, std::nullopt}, textMedium{fontSize14, 500, std::nullopt},
      textSemiBold{fontSize14, 600, std::nullopt}, textBold{fontSize14, 700, std::nullopt} {}

const StyleConfig& styleConfig() {
    static const StyleConfig config(ScreenUtil::sp(14));
    return config;
}

// Reading can fix the colour, even through a const object. If iconFullScreen is first read under
// Dunesk, which keeps it, it takes secondColor's 0xFFE8784E and holds that until a palette assigns
// it.
QColor LateColor::value() const {
    if (!m_value)
        m_value = *m_source;
    return *m_value;
}

namespace {

// The values index the columns of kPaletteRows and the entries of kAnimationText, so a change of
// order here must be made in both.
enum Palette { kOther, kNuvika, kDunesk, kTrindal, kPellimor, kVarro, kAmbrelo, kPaletteCount };

// A palette that leaves the member as it is.
constexpr QRgb kKeep = 0;

// Assignment goes through a function because the members are of two types, QColor and LateColor,
// which one pointer to member could not cover.
struct PaletteRow {
    void (*assign)(const QColor&);
    std::array<QRgb, kPaletteCount> values;
};

// The lambda captures nothing, so it converts to the function pointer in PaletteRow. A row with
// fewer than seven values still compiles: its last columns become 0, which is kKeep.
#define ROW(member, ...)                                                                                               \
    PaletteRow {                                                                                                       \
        [](const QColor& c) { CustomStyle::member = c; }, {                                                            \
            __VA_ARGS__                                                                                                \
        }                                                                                                              \
    }

// Columns: Other, Nuvika, Dunesk, Trindal, Pellimor, Varro, Ambrelo.
const std::array kPaletteRows{
    ROW(mainColor, 0xFFFCB040, 0xFFFCB040, 0xFF005E42, 0xFFC6853B, 0xFFFCB040, 0xFF002F68, 0xFFA32423),
    ROW(secondColor, 0xFF1A4D24, 0xFF1A4D24, 0xFFE8784E, 0xFF000000, 0xFF1A4D24, 0xFFFF7900, 0xFFF2C63E),
    ROW(secondLightColor, 0xFF375C24, 0xFF375C24, 0xFFFED1A7, 0xFF232121, 0xFF375C24, 0xFFFF8D41, 0xFFF2C63E),
    ROW(bgMenu, 0xFFFCB040, 0xFFFCB040, 0xFF005E42, 0xFF000000, 0xFFFCB040, 0xFF0C0E1C, 0xFF1D1C24),
    ROW(bgLineMenu, 0xFF1A4D24, 0xFF1A4D24, 0xFFE8784E, 0xFF232121, 0xFF1A4D24, 0xFF002F68, 0xFFA32423),
    ROW(tcMenuUnSelect, 0xFF1A4D24, 0xFF1A4D24, 0xFFFFFFFF, 0xFF9A9A9A, 0xFF1A4D24, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(tcMenuSelect, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(tcMenuParent, 0xFF1A4D24, 0xFF1A4D24, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF1A4D24, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgListProduct, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF131525, 0xDD000000),
    ROW(bgIconMenu, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF232121, 0xFFFFFFFF, 0xFFFF7900, 0xFFA32423),
    ROW(bgIconMenuCollapsed, 0xFF1A4D24, 0xFF1A4D24, 0xFFE8784E, 0x61FFFFFF, 0xFF1A4D24, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgButtonPayment, 0xFF1A4D24, 0xFF1A4D24, 0xFFE8784E, 0xFFC6853B, 0xFF1A4D24, 0xFF002F68, 0xFFA32423),
    ROW(tcButtonPayment, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgButtonMain, 0xFF1A4D24, 0xFF1A4D24, 0xFF005E42, 0xFFC6853B, 0xFF1A4D24, 0xFF002F68, 0xFFA32423),
    ROW(tcButtonMain, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgButtonSecond, 0xFF9E9E9E, 0xFF9E9E9E, 0xFF9E9E9E, 0xFF9E9E9E, 0xFF9E9E9E, 0xFF9E9E9E, 0xFF9E9E9E),
    ROW(tcButtonSecond, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kKeep, 0xFFFFFFFF, kKeep, kKeep),
    ROW(bgButtonSquare, 0xFFFCB040, 0xFFFCB040, 0xFFE8784E, 0xFFD1A04F, 0xFFFCB040, 0xFFFF7900, 0xFFF2C63E),
    ROW(bgFooter, 0xFF375C24, 0xFF375C24, 0xFF005E42, 0xFF000000, 0xFF375C24, 0xFF0C0E1C, 0xFF1D1C24),
    ROW(bgFooterOrder, 0xFF1A4D24, 0xFF1A4D24, 0xFFE8784E, 0xFFC6853B, 0xFF1A4D24, 0xFF002F68, 0xFFA32423),
    ROW(tcFooter, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgBoxProduct, 0xFFFBF1DB, 0xFFFBF1DB, 0xFFFED1A7, 0xFF373640, 0xFFFBF1DB, 0xFF373744, 0xFF373640),
    ROW(bgTitleProduct, 0xFF1A4D24, 0xFF1A4D24, 0xFF005E42, 0xFF000000, 0xFF1A4D24, 0xFF1F1F2C, 0xFF1D1C24),
    ROW(tcTitleProduct, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(tcPriceProduct, 0xFFF2C63E, 0xFFD32F2F, 0xFFD32F2F, 0xFFF2C63E, 0xFFF2C63E, 0xFFF2C63E, 0xFFF2C63E),
    ROW(tcOriginPriceProduct, kKeep, 0x8A000000, kKeep, kKeep, kKeep, kKeep, kKeep),
    ROW(tcProductSelected, 0xFF000000, 0xFF000000, 0xFF000000, 0xB3FFFFFF, 0xFF000000, 0xB3FFFFFF, 0xB3FFFFFF),
    ROW(tcProductNumberSelect, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgSubTitleList, 0xFFFCB040, 0xFFFCB040, 0xFFE8784E, 0xFF232121, 0xFFFCB040, 0xFF002F68, 0xFFA32423),
    ROW(tcSubTitleList, 0xFF1A4D24, 0xFF1A4D24, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF1A4D24, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgTabSelect, 0xFF1A4D24, 0xFF1A4D24, 0xFFE8784E, 0xFFD1A04F, 0xFF1A4D24, 0xFFFF8D41, 0xFF1D1C24),
    ROW(bgTabUnSelect, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0),
    ROW(bgAppbar, 0xFFFCB040, 0xFFFCB040, 0xFF005E42, 0xFFC6853B, 0xFFFCB040, 0xFF002F68, 0xFFA32423),
    ROW(tcAppbar, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgCheckbox, 0xFF1A4D24, 0xFF1A4D24, 0xFF005E42, 0xFF1D1C24, 0xFF1A4D24, 0xFF1D1C24, 0xFF1D1C24),
    ROW(tcPriceDiscount, 0xFFFCB040, 0xFFFCB040, 0xFFE8784E, 0xFFA32423, 0xFFFCB040, 0xFFD31E1D, 0xFFA32423),
    ROW(tcPriceOrder, 0xFF1A4D24, 0xFF1A4D24, 0xFF005E42, 0xFF000000, 0xFF1A4D24, 0xFFFF7900, 0xFFF2C63E),
    ROW(tcHintText, 0x8A000000, 0x8A000000, 0x8A000000, 0x8A000000, 0x8A000000, 0x8A000000, 0x8A000000),
    ROW(borderSearch, 0xFFFCB040, 0xFFFCB040, 0xFFE8784E, 0xFFFFFFFF, 0xFFFCB040, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(tcSearch, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(clearSearch, 0xFFD32F2F, 0xFFD32F2F, 0xFFD32F2F, 0xFFD32F2F, 0xFFD32F2F, 0xFFD32F2F, 0xFFD32F2F),
    ROW(bgTagInProduct, 0xFFEB6502, 0xFFEB6502, 0xFFEB6502, 0xFFEB6502, 0xFFEB6502, 0xFFFF7900, 0xFFEB6502),
    ROW(tcTagInProduct, 0xFFFEBD3B, 0xFFFEBD3B, 0xFFFEBD3B, 0xFFFEBD3B, 0xFFFEBD3B, 0xFFFEBD3B, 0xFFFEBD3B),
    ROW(bgO2oBell, 0xFFFFFFFF, 0xFFFCB040, 0xFF005E42, 0xFFFFFFFF, 0xFFFCB040, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(bgIconChatPopup, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFE8784E, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
    ROW(iconChatPopup, 0xFF1A4D24, 0xFF1A4D24, 0xFFFFFFFF, 0xFFC6853B, 0xFF1A4D24, 0xFF002F68, 0xFFA32423),
    ROW(bgTitleChatPopup, 0xFF1A4D24, 0xFF1A4D24, 0xFF005E42, 0xFFC6853B, 0xFF1A4D24, 0xFF002F68, 0xFFA32423),
    ROW(iconFullScreen, 0xFF1A4D24, kKeep, kKeep, 0xFFC6853B, kKeep, kKeep, kKeep),
};

#undef ROW

// Kept apart from the rows because the member is a pair of colours. There is no kKeep here: each
// palette sets both.
const std::array<std::pair<QRgb, QRgb>, kPaletteCount> kAnimationText{{
    {0xFFFCB040, 0xFFF44336},
    {0xFFFCB040, 0xFFF44336},
    {0xFF005E42, 0xFFF44336},
    {0xFF1D1C24, 0xFFEA8615},
    {0xFFFCB040, 0xFFF44336},
    {0xFFD31E1D, 0xFFFF7900},
    {0xFF1D1C24, 0xFFF2C63E},
}};

void applyPalette(Palette palette) {
    for (const auto& row : kPaletteRows) {
        // Since 0 means keep, a row cannot ask for fully transparent black. A kept member holds
        // what an earlier palette left: tcOriginPriceProduct is set only by Nuvika, so its
        // 0x8A000000 stays after a switch to Dunesk.
        if (const QRgb value = row.values[palette]; value != kKeep)
            row.assign(QColor::fromRgba(value));
    }
    const auto [first, second] = kAnimationText[palette];
    CustomStyle::tcAnimationText = {QColor::fromRgba(first), QColor::fromRgba(second)};
}

} // namespace

// Style ids are not palette indexes: id 3 selects kDunesk, which is 2. Ids 2, 4 and 5 reach
// Ambrelo through the default case.
void CustomStyle::updateStyle(int styleId) {
    switch (styleId) {
    case 0:
        changeStyleOther();
        break;
    case 1:
        changeStyleNuvika();
        break;
    case 3:
        changeStyleDunesk();
        break;
    case 6:
        changeStyleTrindal();
        break;
    case 7:
        changeStylePellimor();
        break;
    case 8:
        changeStyleVarro();
        break;
    default:
        changeStyleAmbrelo();
        break;
    }
    // Sent after the whole palette is written, so a directly connected view reads no mix of old
    // and new colours. It is sent even when the same id is applied again.
    Q_EMIT notifier()->styleChanged();
}

// Ids 4 and 5 have labels of their own although updateStyle gives them Ambrelo's colours.
QString CustomStyle::getNameStyle(int styleId) {
    const S& s = S::current();
    switch (styleId) {
    case 1:
        return s.fistrel();
    case 2:
        return s.ambrelo();
    case 3:
        return s.dunesv();
    case 4:
        return s.kelvaro();
    case 5:
        return s.osmeric();
    case 6:
        return s.trindal();
    case 7:
        return s.pellimor();
    case 8:
        return s.varro();
    default:
        return s.other();
    }
}

// Built at the first call and owned by this function, so callers may connect to it but must not
// delete it.
CustomStyleNotifier* CustomStyle::notifier() {
    static CustomStyleNotifier instance;
    return &instance;
}

// This and the functions below only write colours; the signal comes from updateStyle.
void CustomStyle::changeStyleOther() {
    applyPalette(kOther);
}

void CustomStyle::changeStyleNuvika() {
    applyPalette(kNuvika);
}

void CustomStyle::changeStyleDunesk() {
    applyPalette(kDunesk);
}

void CustomStyle::changeStyleTrindal() {
    applyPalette(kTrindal);
}

void CustomStyle::changeStylePellimor() {
    applyPalette(kPellimor);
}

void CustomStyle::changeStyleVarro() {
    applyPalette(kVarro);
}

void CustomStyle::changeStyleAmbrelo() {
    applyPalette(kAmbrelo);
}
