/*
 * Drives the kit's buttons, tabs, titles, gaps and text fields with synthetic mouse and key events
 * and compares what they report with the current palette and language. Theme and Vietnamese texts
 * are loaded once for the run. The palette is process-wide state that a test may switch, so style
 * 0 is put back after each test. Palette colours and default captions are read from CustomStyle
 * and S at the moment of comparison, while the fixed greys are written out. The last test arranges
 * the widgets on one page and saves a picture of it.
 */
#include "support/screenshot.h"
#include "support/test_registry.h"

#include "app/app_theme.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_dialog.h"
#include "ui/kit/gap.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/style.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/kit/title_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Types the text as one key event, as an input method or a paste delivers it.
void typeText(QWidget* editor, const QString& text) {
    // One press carries the whole string, so the editor has to handle it in one piece;
    // QTest::keyClicks would send a separate press and release for each character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    // sendEvent delivers before it returns, so the event can live on the stack and the caller can
    // check the editor at once.
    QCoreApplication::sendEvent(editor, &press);
}

} // namespace

// Holds no state of its own: each test builds its widgets as locals, and what the tests share is
// the global theme, language and palette.
class TestButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void simpleButtonDefaults();
    void buttonColorsFollowThePalette_data();
    void buttonColorsFollowThePalette();
    void mainButtonTakesItsShareAndIgnoresLongPress();
    void menuButtons();
    void titleDialogCloseClosesItsDialog();
    void gaps();

    void requiredLabel();
    void validatorRunsAfterTyping();
    void fieldLines();
    void fieldDropsEmojiAndCounts();

    void gallery();
};

// Runs once before the tests. The default captions are later compared with S::current(), so the
// language has to be loaded here first.
void TestButtons::initTestCase() {
    AppTheme::apply(*qApp);
    S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
}

// Runs after each test function and each data row, also after a failed one, so a style chosen by
// one row does not leak into the next.
void TestButtons::cleanup() {
    CustomStyle::updateStyle(0);
}

void TestButtons::simpleButtonDefaults() {
    // With empty options the caption, the background and the text colour all come from the
    // defaults.
    ButtonSimpleWidget button({});
    button.show();
    QCOMPARE(button.text(), S::current().confirm());
    QCOMPARE(button.background(), CustomStyle::mainColor);
    QCOMPARE(button.foreground(), QColor(Qt::white));
    QVERIFY(button.isEnabled());
    // No onTap was given, so this click has nothing to call; it has to pass without a crash.
    QTest::mouseClick(&button, Qt::LeftButton);

    int taps = 0;
    // The handler captures the counter by reference, so the counter is declared before the button
    // and outlives it.
    ButtonSimpleWidget counted({.onTap = [&] { ++taps; }, .text = QStringLiteral("Gửi bếp")});
    counted.show();
    QTest::mouseClick(&counted, Qt::LeftButton);
    QCOMPARE(taps, 1);
    QCOMPARE(counted.text(), QStringLiteral("Gửi bếp"));
}

void TestButtons::buttonColorsFollowThePalette_data() {
    QTest::addColumn<int>("styleId");
    // Since cleanup puts style 0 back between rows, the row for 3 covers a change from 0 to 3, not
    // from 1 to 3.
    for (int id : {0, 1, 3, 6, 8, 2})
        QTest::addRow("style %d", id) << id;
}

void TestButtons::buttonColorsFollowThePalette() {
    QFETCH(int, styleId);
    // The widgets are built before the style is switched. A widget that read its palette colour
    // just once, in its constructor, would fail the comparisons below.
    ButtonSimpleWidget simple({});
    ButtonCancelWidget cancel({.onTap = [] {
    }});
    TabCustomWidget unselected(false, QStringLiteral("Hoá đơn"));
    TabCustomWidget selected(true, QStringLiteral("Ưu đãi"));
    CustomStyle::updateStyle(styleId);
    QCOMPARE(simple.background(), CustomStyle::mainColor);
    QCOMPARE(cancel.text(), S::current().cancel());
    // The cancel button keeps this grey under each of the styles tried, unlike the simple button,
    // which follows the main colour.
    QCOMPARE(cancel.background(), QColor::fromRgba(0xFF9E9E9E));
    QCOMPARE(cancel.foreground(), QColor(Qt::white));
    QCOMPARE(unselected.backgroundColor(), QColor::fromRgba(0xFFE0E0E0));
    QCOMPARE(unselected.titleColor(), QColor::fromRgba(0xFF9E9E9E));
    QCOMPARE(selected.backgroundColor(), CustomStyle::bgTabSelect);
    QCOMPARE(selected.titleColor(), QColor(Qt::white));
    unselected.resize(120, 48);
    // Renders the tab into an image without showing it. The pixel at (2, 2) of the 120 x 48 tab is
    // near the corner, so it samples the painted background and not just the colour the getter
    // reports.
    const QImage drawn = unselected.grab().toImage();
    QCOMPARE(drawn.pixelColor(2, 2), QColor::fromRgba(0xFFE0E0E0));
}

void TestButtons::mainButtonTakesItsShareAndIgnoresLongPress() {
    int taps = 0;
    QWidget parent;
    auto* column = new QVBoxLayout(&parent);
    // Without margins the main button widget gets the full 400 pixels of the parent, so a factor
    // of 0.5 gives a button of exactly 200.
    column->setContentsMargins(0, 0, 0, 0);
    auto* main = new ButtonMainWidget({.widthFactor = 0.5,
                                       .text = QStringLiteral("Thanh toán"),
                                       .onTap =
                                           [&] {
                                               ++taps;
                                           }},
                                      &parent);
    column->addWidget(main);
    parent.resize(400, 80);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(main->button()->width(), 200);
    // QRect::center rounds down. A button 200 wide at x = 100 spans 100 to 299 and has its centre
    // at 199, one less than half of 400, hence the correction for even widths.
    QCOMPARE(main->button()->geometry().center().x(), main->width() / 2 - (main->width() % 2 == 0 ? 1 : 0));

    // The button is held until the signal arrives, and the release that follows must not count as
    // a tap.
    QSignalSpy longPressed(main->button(), &FilledButton::longPressed);
    QTest::mousePress(main->button(), Qt::LeftButton);
    QTRY_COMPARE(longPressed.count(), 1);
    QTest::mouseRelease(main->button(), Qt::LeftButton);
    QCOMPARE(taps, 0);
    // An ordinary click afterwards still counts, which shows that the long press left the button
    // in a usable state.
    QTest::mouseClick(main->button(), Qt::LeftButton);
    QCOMPARE(taps, 1);
}

void TestButtons::menuButtons() {
    int taps = 0;
    int holds = 0;
    ButtonSquareMenuWidget square(
        {.onTap = [&] { ++taps; }, .onLongPress = [&] { ++holds; }, .icon = AppIcon::refresh});
    square.show();
    QCOMPARE(square.size(), QSize(46, 46));
    QCOMPARE(square.background(), CustomStyle::bgButtonSquare);
    QTest::mouseClick(&square, Qt::LeftButton);
    QCOMPARE(taps, 1);
    QSignalSpy longPressed(&square, &FilledButton::longPressed);
    QTest::mousePress(&square, Qt::LeftButton);
    // The wait keeps the event loop running while the button is down, so that the long press can
    // be recognised before the release.
    QTRY_COMPARE(longPressed.count(), 1);
    QTest::mouseRelease(&square, Qt::LeftButton);
    QCOMPARE(holds, 1);
    // Still 1 from the first click: a hold calls its own handler and the release after it adds no
    // tap.
    QCOMPARE(taps, 1);

    ButtonCirMenuWidget round({.onTap = [&] { ++taps; }, .icon = AppIcon::close});
    round.show();
    QCOMPARE(round.size(), QSize(47, 47));
    QTest::mouseClick(round.button(), Qt::LeftButton, {}, QPoint(22, 22));
    QCOMPARE(taps, 2);
    // In a 47 x 47 square the point (1, 1) lies about 32 pixels from the centre, beyond the radius
    // of 23.5. The corner outside the circle must therefore not react, and the count stays at 2.
    QTest::mouseClick(round.button(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(taps, 2);
}

void TestButtons::titleDialogCloseClosesItsDialog() {
    AppDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    // The title receives the dialog only as its parent and no close handler, so its close button
    // has to reach the dialog through that.
    auto* title = new TitleDialogWithCloseWidget(QStringLiteral("Chi tiết món"), &dialog);
    column->addWidget(title);
    QCOMPARE(title->closeButton()->text(), S::current().close());
    QSignalSpy finished(&dialog, &QDialog::finished);
    // open() returns at once, so the click below can be sent; exec() would block here in a nested
    // event loop.
    dialog.open();
    QTest::mouseClick(title->closeButton(), Qt::LeftButton);
    // Exactly one signal: closing must not finish the dialog twice.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestButtons::gaps() {
    QCOMPARE(Gap(12).size(), QSize(12, 12));
    // GapH is checked by its height and GapW by its width, each as a maximum, whereas Gap has the
    // same size both ways.
    QCOMPARE(GapH(8).maximumHeight(), 8);
    QCOMPARE(GapW(16).maximumWidth(), 16);
}

void TestButtons::requiredLabel() {
    TextFieldSimpleWidget field({.label = QStringLiteral("Email"), .required = true});
    auto* label = field.findChild<QLabel*>(QStringLiteral("textFieldLabel"));
    QVERIFY(label->text().contains(QStringLiteral("Email")));
    // The asterisk is matched inside the label's rich text, with the colour in the form name()
    // gives, so changing the order of that markup breaks this check.
    QVERIFY(label->text().contains(QStringLiteral("color:%1\"> *").arg(CustomStyle::redColor.name())));
    TextFieldSimpleWidget plain({.label = QStringLiteral("Email")});
    QVERIFY(!plain.findChild<QLabel*>(QStringLiteral("textFieldLabel"))->text().contains(QLatin1Char('*')));
    // This field has no validator, so text that is no address raises no error in spite of the
    // label.
    QTest::keyClicks(plain.lineEdit(), QStringLiteral("not an address"));
    QCOMPARE(plain.errorText(), QString());
}

void TestButtons::validatorRunsAfterTyping() {
    QStringList changes;
    TextFieldSimpleWidget field({.onChanged = [&](const QString& text) { changes << text; },
                                 .initialValue = QString(),
                                 .validator = [](const QString& text) -> std::optional<QString> {
                                     if (text.contains(QLatin1Char('@')))
                                         return std::nullopt;
                                     return QStringLiteral("Email không hợp lệ");
                                 }});
    field.show();
    // The initial empty text would fail the validator, but no error is shown before the user has
    // typed.
    QCOMPARE(field.errorText(), QString());
    // Text set from code is neither validated nor reported: the error stays empty, and the first
    // recorded change below is "abcd", not "abc".
    field.setText(QStringLiteral("abc"));
    QCOMPARE(field.errorText(), QString());
    QTest::keyClicks(field.lineEdit(), QStringLiteral("d"));
    QCOMPARE(field.errorText(), QStringLiteral("Email không hợp lệ"));
    // Sent one key at a time, so onChanged sees "abcd@", "abcd@x" and so on; from the "@" onwards
    // the validator returns nullopt and the error is cleared.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("@x.vn"));
    QCOMPARE(field.errorText(), QString());
    QCOMPARE(changes.first(), QStringLiteral("abcd"));
    QCOMPARE(changes.last(), QStringLiteral("abcd@x.vn"));
}

void TestButtons::fieldLines() {
    TextFieldSimpleWidget single({});
    single.resize(300, single.sizeHint().height());
    single.show();
    const int height = single.sizeHint().height();
    // 200 characters are too many for a field 300 pixels wide, yet the height it asks for must not
    // change.
    QTest::keyClicks(single.lineEdit(), QString(200, QLatin1Char('x')));
    QCOMPARE(single.sizeHint().height(), height);
    QVERIFY(!single.textEdit());

    TextFieldSimpleWidget multi({.multiLine = true, .minLines = 3});
    multi.resize(300, 200);
    multi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&multi));
    QCOMPARE(multi.visibleLines(), 3);
    const int threeLines = multi.textEdit()->height();
    multi.textEdit()->setFocus();
    // Each round types a word and a Return, so four rounds leave four filled lines and an empty
    // fifth one, two above the minimum of three.
    for (int line = 0; line < 4; ++line) {
        QTest::keyClicks(multi.textEdit(), QStringLiteral("dong"));
        QTest::keyClick(multi.textEdit(), Qt::Key_Return);
    }
    QCOMPARE(multi.visibleLines(), 5);
    QVERIFY(multi.textEdit()->height() > threeLines);
}

void TestButtons::fieldDropsEmojiAndCounts() {
    TextFieldSimpleWidget field({.maxLength = 20});
    field.show();
    // This emoji takes two UTF-16 units in a QString and both must go. The spaces around it stay,
    // which gives the double space and a length of 13.
    typeText(field.lineEdit(), QStringLiteral("Bàn 5 \U0001F355 ít cay"));
    QCOMPARE(field.text(), QStringLiteral("Bàn 5  ít cay"));
    // The cursor has to sit at the end of the shortened text, not where the unfiltered text would
    // have ended.
    QCOMPARE(field.lineEdit()->cursorPosition(), int(field.text().size()));
    QCOMPARE(field.findChild<QLabel*>(QStringLiteral("textFieldCounter"))->text(), QStringLiteral("13/20"));

    TextFieldSimpleWidget multi({.multiLine = true, .maxLength = 5});
    multi.show();
    multi.textEdit()->setFocus();
    // This symbol is a single UTF-16 unit, unlike the one above. It is dropped before the limit of
    // 5 applies: cutting first would leave "abcd" instead of "abcde".
    typeText(multi.textEdit(), QStringLiteral("\u2615abcdefg"));
    QCOMPARE(multi.text(), QStringLiteral("abcde"));
}

// Produces a picture to look at; its one check is that the window appears. The widgets are
// children of the page and are freed with it.
void TestButtons::gallery() {
    QWidget page;
    // The selector names the page, so the white background is not inherited by the widgets on it.
    page.setStyleSheet(QStringLiteral("QWidget#gallery { background: white; }"));
    page.setObjectName(QStringLiteral("gallery"));
    page.setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new TitleLineWidget({.text = QStringLiteral("Nút và trường nhập")}, &page));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(new ButtonSimpleWidget({}, &page));
    buttons->addWidget(new ButtonCancelWidget({.onTap =
                                                   [] {
                                                   }},
                                              &page));
    buttons->addWidget(new ButtonWithIconWidget(
        {.onTap = [] {}, .text = QStringLiteral("Thử lại"), .icon = AppIcon::settingsSuggest}, &page));
    buttons->addWidget(new ButtonSquareMenuWidget({.onTap = [] {}, .icon = AppIcon::refresh}, &page));
    buttons->addWidget(new ButtonCirMenuWidget({.onTap = [] {}, .icon = AppIcon::close}, &page));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(new ButtonMainWidget({.widthFactor = 0.85,
                                            .text = QStringLiteral("Gửi bếp"),
                                            .onTap =
                                                [] {
                                                }},
                                           &page));
    column->addWidget(new TitleDialogWithCloseWidget(QStringLiteral("Chi tiết đơn bàn"), &page));
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(new TabCustomWidget(true, QStringLiteral("Hoá đơn"), &page));
    tabs->addWidget(new TabCustomWidget(false, QStringLiteral("Khách hàng & Ưu đãi"), &page));
    column->addLayout(tabs);
    column->addWidget(new TextFieldSimpleWidget(
        {.label = QStringLiteral("Số điện thoại"), .required = true, .hint = QStringLiteral("Nhập số điện thoại")},
        &page));
    // This validator rejects any text, so that the picture includes a field in its error state.
    auto* invalid = new TextFieldSimpleWidget(
        {.label = QStringLiteral("Email"),
         .validator = [](const QString&) -> std::optional<QString> { return QStringLiteral("Email không hợp lệ"); },
         .maxLength = 50},
        &page);
    column->addWidget(invalid);
    column->addWidget(new TextFieldSimpleWidget({.label = QStringLiteral("Ghi chú"),
                                                 .hint = QStringLiteral("Ghi chú cho bếp"),
                                                 .multiLine = true,
                                                 .minLines = 3},
                                                &page));
    column->addStretch(1);
    page.resize(720, 720);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The error appears only once something is typed, so the keys are sent before the picture is
    // taken.
    QTest::keyClicks(invalid->lineEdit(), QStringLiteral("an"));
    zanthor::test::saveScreenshot(&page, QStringLiteral("widgets_buttons_fields"));
}

ZANTHOR_GUI_TEST(TestButtons)
#include "tst_buttons.moc"
