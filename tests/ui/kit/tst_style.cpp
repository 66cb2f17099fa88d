/*
 * Applies palettes by id through CustomStyle and compares the colours, labels and notifications
 * that result with fixed tables. The colours are static and outlive each test, so a palette
 * applied in one test is the starting state of the next. That is why the check of the defaults has
 * to stay the first test. Eight colours are gathered by signatureNow() and turned into a list by
 * toList(), so one comparison covers a whole palette.
 */
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "ui/kit/style.h"

#include <QSignalSpy>

using Label = QString (S::*)() const;
// QTest::addColumn and QFETCH carry values through QVariant, so this pointer-to-member type has to
// be a known metatype before the label column can use it.
Q_DECLARE_METATYPE(Label)

namespace {

// A few members that tell the seven palettes apart, in this order.
struct PaletteSignature {
    // Filled by position in signatureNow() and in the constants below, and listed by name in
    // toList(). A field added or moved here has to change in all of them.
    QRgb mainColor, secondColor, bgMenu, tcPriceProduct, tcHintText, iconChatPopup, animationFirst, animationSecond;
};

PaletteSignature signatureNow() {
    return {CustomStyle::mainColor.rgba(),
            CustomStyle::secondColor.rgba(),
            CustomStyle::bgMenu.rgba(),
            CustomStyle::tcPriceProduct.rgba(),
            CustomStyle::tcHintText.rgba(),
            CustomStyle::iconChatPopup.rgba(),
            CustomStyle::tcAnimationText.first.rgba(),
            CustomStyle::tcAnimationText.second.rgba()};
}

const PaletteSignature kOther{0xFFFCB040, 0xFF1A4D24, 0xFFFCB040, 0xFFF2C63E,
                              0x8A000000, 0xFF1A4D24, 0xFFFCB040, 0xFFF44336};
// Differs from kOther in tcPriceProduct alone, so that field is what tells ids 0 and 1 apart.
const PaletteSignature kNuvika{0xFFFCB040, 0xFF1A4D24, 0xFFFCB040, 0xFFD32F2F,
                               0x8A000000, 0xFF1A4D24, 0xFFFCB040, 0xFFF44336};
const PaletteSignature kDunesk{0xFF005E42, 0xFFE8784E, 0xFF005E42, 0xFFD32F2F,
                               0x8A000000, 0xFFFFFFFF, 0xFF005E42, 0xFFF44336};
const PaletteSignature kTrindal{0xFFC6853B, 0xFF000000, 0xFF000000, 0xFFF2C63E,
                                0x8A000000, 0xFFC6853B, 0xFF1D1C24, 0xFFEA8615};
const PaletteSignature kPellimor{0xFFFCB040, 0xFF1A4D24, 0xFFFCB040, 0xFFF2C63E,
                                 0x8A000000, 0xFF1A4D24, 0xFFFCB040, 0xFFF44336};
const PaletteSignature kVarro{0xFF002F68, 0xFFFF7900, 0xFF0C0E1C, 0xFFF2C63E,
                              0x8A000000, 0xFF002F68, 0xFFD31E1D, 0xFFFF7900};
const PaletteSignature kAmbrelo{0xFFA32423, 0xFFF2C63E, 0xFF1D1C24, 0xFFF2C63E,
                                0x8A000000, 0xFFA32423, 0xFF1D1C24, 0xFFF2C63E};

// The struct has no equality operator; as a list it can be a test column, and QCOMPARE names the
// first index that differs.
QList<QRgb> toList(const PaletteSignature& s) {
    return {s.mainColor,  s.secondColor,   s.bgMenu,         s.tcPriceProduct,
            s.tcHintText, s.iconChatPopup, s.animationFirst, s.animationSecond};
}

} // namespace

class StyleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { S::load(Locale{QStringLiteral("en"), std::nullopt, std::nullopt}); }

    // Runs first, while no palette has been applied in this process.
    void aFreshRunHoldsTheDefaultsAndLateColorsFollowTheFirstPalette() {
        // tcHintText and iconChatPopup hold values here that none of the signatures above has, so
        // these lines pass only before the first updateStyle().
        QCOMPARE(CustomStyle::mainColor.rgba(), 0xFFFCB040);
        QCOMPARE(CustomStyle::tcHintText.rgba(), 0xFFFCB040);
        QCOMPARE(CustomStyle::iconChatPopup.rgba(), 0xFFEEEEEE);
        QCOMPARE(CustomStyle::tcOriginPriceProduct.rgba(), 0xFFFFFFFF);
        QCOMPARE(CustomStyle::redColor.rgba(), 0xFFD32F2F);

        // 0xFFFF7900 is also the secondColor of kVarro. After the switch to id 2 the colour stays,
        // rather than becoming 0xFFF2C63E, the secondColor of kAmbrelo.
        CustomStyle::updateStyle(8);
        QCOMPARE(CustomStyle::iconFullScreen.value().rgba(), 0xFFFF7900);
        CustomStyle::updateStyle(2);
        QCOMPARE(CustomStyle::iconFullScreen.value().rgba(), 0xFFFF7900);
    }

    void styleIdsPickPaletteAndLabel_data() {
        QTest::addColumn<int>("styleId");
        QTest::addColumn<QList<QRgb>>("palette");
        QTest::addColumn<Label>("label");
        QTest::newRow("0 other") << 0 << toList(kOther) << &S::other;
        QTest::newRow("1 fistrel") << 1 << toList(kNuvika) << &S::fistrel;
        QTest::newRow("2 ambrelo") << 2 << toList(kAmbrelo) << &S::ambrelo;
        QTest::newRow("3 dunesk") << 3 << toList(kDunesk) << &S::dunesv;
        // Ids 2, 4 and 5 share one palette, so only the label column tells them apart.
        QTest::newRow("4 kelvaro") << 4 << toList(kAmbrelo) << &S::kelvaro;
        QTest::newRow("5 osmeric") << 5 << toList(kAmbrelo) << &S::osmeric;
        QTest::newRow("6 trindal") << 6 << toList(kTrindal) << &S::trindal;
        QTest::newRow("7 pellimor") << 7 << toList(kPellimor) << &S::pellimor;
        QTest::newRow("8 varro") << 8 << toList(kVarro) << &S::varro;
        // An id outside 0–8 takes its palette from kAmbrelo but its label from S::other, so the
        // two fallbacks are not those of one id.
        QTest::newRow("9 unknown") << 9 << toList(kAmbrelo) << &S::other;
        QTest::newRow("-1 unknown") << -1 << toList(kAmbrelo) << &S::other;
    }
    void styleIdsPickPaletteAndLabel() {
        QFETCH(int, styleId);
        QFETCH(QList<QRgb>, palette);
        QFETCH(Label, label);
        // Start from a palette unlike the expected one, so a palette that sets nothing is caught.
        CustomStyle::updateStyle(palette == toList(kVarro) ? 3 : 8);
        // Made after the starting palette is applied, so the count of 1 belongs to the styleId
        // under test.
        QSignalSpy changed(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged);

        CustomStyle::updateStyle(styleId);

        QCOMPARE(toList(signatureNow()), palette);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(CustomStyle::getNameStyle(styleId), (S::current().*label)());
    }

    void membersAPaletteLeavesKeepEarlierValues() {
        // Id 6 sets iconFullScreen to 0xFFC6853B and id 8 leaves it alone, so the value seen
        // depends on the palettes applied before.
        CustomStyle::updateStyle(6);
        CustomStyle::updateStyle(8);
        QCOMPARE(CustomStyle::iconFullScreen.value().rgba(), 0xFFC6853B);

        CustomStyle::updateStyle(1);
        CustomStyle::updateStyle(0);
        // This is no longer the default 0xFFFFFFFF. The price colour below does change between the
        // two ids, from 0xFFD32F2F to 0xFFF2C63E.
        QCOMPARE(CustomStyle::tcOriginPriceProduct.rgba(), 0x8A000000);
        QCOMPARE(CustomStyle::tcPriceProduct.rgba(), 0xFFF2C63E);
        QCOMPARE(CustomStyle::redColor.rgba(), 0xFFD32F2F);
    }

    void configurationOffersBrandsThenOther() {
        QCOMPARE(CustomStyle::trademark, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    }

    void roundedBorderFollowsItsRadii() {
        const RoundedRectangleBorder shape = styleConfig().shapeLarge;
        const QPainterPath path = shape.path(QRectF(0, 0, 100, 60));
        // The centre is inside, the corner point is cut off, and a point further along the top
        // edge is inside again. With equal circular corners that holds for radii from about 3.5 to
        // 17.9.
        QVERIFY(path.contains(QPointF(50, 30)));
        QVERIFY(!path.contains(QPointF(1, 1)));
        QVERIFY(path.contains(QPointF(12, 1)));
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 60));
    }
};

ZANTHOR_TEST(StyleTest)
#include "tst_style.moc"
