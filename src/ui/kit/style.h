#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QString>

#include <optional>
#include <utility>

// A text style: size in logical pixels, and a weight and colour only when the style sets them.
struct TextStyle {
    double fontSize = 14;
    std::optional<int> fontWeight;
    std::optional<QColor> color;

    TextStyle withSize(double size) const;
    TextStyle withWeight(int weight) const;
    TextStyle withColor(const QColor& color) const;
    // The base font with this style's size and weight.
    QFont font(const QFont& base = QFont()) const;
    // The same as style-sheet declarations ("font-size: 14px; font-weight: 600;").
    QString css() const;
    bool operator==(const TextStyle&) const = default;
};

struct BorderRadius {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr BorderRadius circular(double radius) { return {radius, radius, radius, radius}; }
    bool operator==(const BorderRadius&) const = default;
};

// A rectangle with rounded corners.
struct RoundedRectangleBorder {
    BorderRadius borderRadius;

    QPainterPath path(const QRectF& rect) const;
    bool operator==(const RoundedRectangleBorder&) const = default;
};

// Fixed radii and text styles of every screen. The text sizes are worked out from the responsive
// text unit when the shared instance is first used, and stay for the run.
struct StyleConfig {
    BorderRadius borderRadiusLarge = BorderRadius::circular(12);
    BorderRadius borderRadiusSmall = BorderRadius::circular(8);
    double radiusLarge = 12.0;
    double radiusSmall = 8.0;
    TextStyle textRegular;
    TextStyle textMedium;
    TextStyle textSemiBold;
    TextStyle textBold;
    RoundedRectangleBorder shapeLarge{borderRadiusLarge};
    RoundedRectangleBorder shapeSmall{borderRadiusSmall};
    QColor accentOrange = QColor::fromRgba(0xFFFF6E00);
    QColor accentGreen = QColor::fromRgba(0xFF298E68);

    // Text styles of 14 design units scaled by the given text unit.
    explicit StyleConfig(double fontSize14);
};

// The shared instance, built at its first use.
const StyleConfig& styleConfig();

// A colour without a fixed starting value: read before anything set it, it takes the value its source
// colour holds at that moment and keeps it.
class LateColor {
public:
    explicit constexpr LateColor(const QColor* source) : m_source(source) {}
    LateColor& operator=(const QColor& color) {
        m_value = color;
        return *this;
    }
    QColor value() const;
    operator QColor() const { return value(); }

private:
    const QColor* m_source;
    mutable std::optional<QColor> m_value;
};

// Tells views that the palette was replaced, so they can draw again.
class CustomStyleNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void styleChanged();
};

// The colours of the interface. Views read the members each time they draw; one of seven palettes,
// chosen by the restaurant's style id, replaces them. Members a palette does not set keep their value.
class CustomStyle {
public:
    static inline QColor mainColor = QColor::fromRgba(0xFFFCB040);
    static inline QColor secondColor = QColor::fromRgba(0xFF1A4D24);
    static inline QColor secondLightColor = QColor::fromRgba(0xFF375C24);
    static inline QColor redColor = QColor::fromRgba(0xFFD32F2F);
    static inline QColor bgMenu = QColor::fromRgba(0xFFFCB040);
    static inline QColor bgLineMenu = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcMenuUnSelect = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcMenuSelect = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor tcMenuParent = QColor::fromRgba(0xFF1A4D24);
    static inline QColor bgListProduct = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgIconMenu = QColor::fromRgba(0xFFFFFFFF);
    static inline LateColor bgIconMenuCollapsed{&secondColor};
    static inline QColor bgButtonPayment = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcButtonPayment = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgButtonMain = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcButtonMain = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgButtonSecond = QColor::fromRgba(0xFF9E9E9E);
    static inline QColor tcButtonSecond = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgButtonSquare = QColor::fromRgba(0xFFFCB040);
    static inline QColor bgFooter = QColor::fromRgba(0xFF375C24);
    static inline QColor bgFooterOrder = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcFooter = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgBoxProduct = QColor::fromRgba(0xFFFBF1DB);
    static inline QColor bgTitleProduct = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcTitleProduct = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor tcPriceProduct = QColor::fromRgba(0xFFF2C63E);
    static inline QColor tcOriginPriceProduct = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor tcProductSelected = QColor::fromRgba(0xFF000000);
    static inline QColor tcProductNumberSelect = QColor::fromRgba(0xFF000000);
    static inline QColor bgSubTitleList = QColor::fromRgba(0xFFFCB040);
    static inline QColor tcSubTitleList = QColor::fromRgba(0xFF1A4D24);
    static inline QColor bgTabSelect = QColor::fromRgba(0xFF1A4D24);
    static inline QColor bgTabUnSelect = QColor::fromRgba(0xFFE0E0E0);
    static inline QColor bgAppbar = QColor::fromRgba(0xFFFCB040);
    static inline QColor tcAppbar = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgCheckbox = QColor::fromRgba(0xFF1A4D24);
    static inline QColor tcPriceDiscount = QColor::fromRgba(0xFFFCB040);
    static inline QColor tcPriceOrder = QColor::fromRgba(0xFF1A4D24);
    // The two colours of the cart total animation, first colour first.
    static inline std::pair<QColor, QColor> tcAnimationText{QColor::fromRgba(0xFFFCB040), QColor::fromRgba(0xFFF44336)};
    static inline QColor tcHintText = QColor::fromRgba(0xFFFCB040);
    static inline QColor borderSearch = QColor::fromRgba(0xFFFCB040);
    static inline QColor tcSearch = QColor::fromRgba(0xFF000000);
    static inline QColor clearSearch = QColor::fromRgba(0xFFD32F2F);
    static inline QColor bgTagInProduct = QColor::fromRgba(0xFFEB6502);
    static inline QColor tcTagInProduct = QColor::fromRgba(0xFFFEBD3B);
    static inline QColor bgO2oBell = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor bgIconChatPopup = QColor::fromRgba(0xFFFFFFFF);
    static inline QColor iconChatPopup = QColor::fromRgba(0xFFEEEEEE);
    static inline LateColor bgTitleChatPopup{&secondColor};
    static inline LateColor iconFullScreen{&secondColor};

    // Style ids offered on the configuration page, in this order.
    static inline const QList<int> trademark{1, 2, 3, 4, 5, 6, 7, 8, 0};

    // Applies the palette of the style id; ids outside 0 to 8 take the Ambrelo palette.
    static void updateStyle(int styleId);
    // The label of the style id in the current language.
    static QString getNameStyle(int styleId);
    static CustomStyleNotifier* notifier();

private:
    static void changeStyleOther();
    static void changeStyleNuvika();
    static void changeStyleDunesk();
    static void changeStyleTrindal();
    static void changeStylePellimor();
    static void changeStyleVarro();
    static void changeStyleAmbrelo();
};
