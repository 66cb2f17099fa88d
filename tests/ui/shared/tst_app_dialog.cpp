/*
 * Opens the shared dialogs over a real window and checks how they take a close request from the
 * window manager, answers given by keyboard alone, and a display without translucent windows. The
 * tests open a dialog through open() or directly and then fetch it as the fixture's top dialog.
 * The show functions return coroutines that run detached; noteClosed() and noteAnswer() await them
 * and write the outcome as text into m_answer, so an empty m_answer means that no dialog has ended
 * yet. The processing dialog has no such outcome and is closed through its handle. Focus, closing
 * and layout arrive through the event loop, hence the polling QTRY checks.
 */
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/window_translucency.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QtTest/qtestspontaneevent.h>

namespace {

// messageBackBlocked and destructiveConfirm open the same dialogs as message and confirm with one
// option changed (canPop off, destructive on), so a data row can name the variant directly.
enum class Kind { message, messageBackBlocked, confirm, destructiveConfirm, input, error, processing };
// The fields an input dialog is opened with.
enum class InputKind { oneLine, phone, hidden, multiLine };

// Each case sets just the options its field is about and leaves the rest at their defaults. The
// return after the switch covers a value outside the enumerators.
ConfirmInputOptions optionsFor(InputKind field) {
    switch (field) {
    case InputKind::oneLine:
        return {.maxLineInput = 1, .textInputAction = TextInputAction::done};
    case InputKind::phone:
        return {.keyboardType = TextInputType::phone};
    case InputKind::hidden:
        return {.obscureText = true};
    case InputKind::multiLine:
        return {.maxLineInput = 3};
    }
    return {};
}

// Notes "closed" once the dialog has closed.
QCoro::Task<> noteClosed(QCoro::Task<> shown, std::optional<QString>* answer) {
    // The task is taken by value, so it lives in this coroutine's frame until the dialog ends; a
    // reference would dangle once the detaching caller returns. The answer pointer must stay valid
    // just as long, which is why callers pass a member and not a local.
    co_await std::move(shown);
    *answer = QStringLiteral("closed");
}

// Notes the dialog's answer as text: "true"/"false", the typed text, or "none" without a value.
template <typename T>
QCoro::Task<> noteAnswer(QCoro::Task<std::optional<T>> shown, std::optional<QString>* answer) {
    // The optional is tested for having a value, not for the value itself: a declined confirmation
    // gives "false" and an empty text gives "", both distinct from "none". QVariant does the
    // conversion, so the same template serves bool and QString answers.
    const std::optional<T> result = co_await std::move(shown);
    *answer = result ? QVariant::fromValue(*result).toString() : QStringLiteral("none");
}

// Part of the screenshot's file name in cardWithoutTranslucency(). Kinds without a case fall back
// to "message", so a new row there with another kind needs its own case to get a picture of its
// own.
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::input:
        return QStringLiteral("input");
    case Kind::processing:
        return QStringLiteral("processing");
    default:
        return QStringLiteral("message");
    }
}

// Whether some pixel of the shot inside the area stands out from the white card.
bool showsInkIn(const QImage& shot, const QRect& area) {
    // QRect's bottom() and right() are the last pixels inside, hence "<=": an area at x 10 with
    // width 4 covers 10 to 13.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // The lowest channel decides, so strong colours count as well as dark greys: pure red
            // (255, 0, 0) has a lowest channel of 0 and stands out, light grey (200, 200, 200)
            // does not.
            if (std::min({pixel.red(), pixel.green(), pixel.blue()}) < 128)
                return true;
        }
    }
    return false;
}

// The progress text and the ring around the mark stand out from the card they lie on.
void verifyProgressReadable(QDialog* dialog, const QImage& shot) {
    // A failing check in this helper leaves the helper alone: the test is marked as failed, but
    // the caller goes on and still saves its screenshot.
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("processingText"));
    QVERIFY(text);
    // The shot is a picture of the whole dialog, so the label's rectangle is first mapped into
    // dialog coordinates.
    QVERIFY(showsInkIn(shot, QRect(text->mapTo(dialog, QPoint(0, 0)), text->size())));
    auto* ring = dialog->findChild<CircularSpinner*>();
    QVERIFY(ring);
    // The ring's band, outside the disc it turns around: its top and bottom strips.
    const QRect band(ring->mapTo(dialog, QPoint(0, 0)), ring->size());
    // One dark pixel in any of the four strips is enough, so the check does not depend on which
    // part of the ring carries ink when the shot is taken. The "- 3" makes a strip of 4 end on the
    // last row: with bottom() at 39 it covers rows 36 to 39.
    QVERIFY(showsInkIn(shot, QRect(band.left(), band.top(), band.width(), 4)) ||
            showsInkIn(shot, QRect(band.left(), band.bottom() - 3, band.width(), 4)) ||
            showsInkIn(shot, QRect(band.left(), band.top(), 4, band.height())) ||
            showsInkIn(shot, QRect(band.right() - 3, band.top(), 4, band.height())));
}

// A key pressed on the keyboard: it goes to the widget with the keyboard focus, else to the active window.
void press(Qt::Key key) {
    // The cast picks the QWidget overload; a bare nullptr would be ambiguous with the QWindow one.
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
}

} // namespace

// Lets QTest::addColumn() and QFETCH carry the enums. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(InputKind)

// Rules every shared dialog follows: what a close request of the window manager does, and answering by keyboard.
class TestAppDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowCloseRequest_data();
    void windowCloseRequest();
    void keyboardAnswers_data();
    void keyboardAnswers();
    void inputTypedWithoutClicking_data();
    void inputTypedWithoutClicking();
    void theWindowUnderADialogPassesTheKeyboardOn();
    void cardWithoutTranslucency_data();
    void cardWithoutTranslucency();

private:
    // Kept out of the slots: QTest would run a private slot as a test.
    void open(Kind kind);

    std::unique_ptr<zanthor::test::WindowFixture> m_app;
    // Filled for Kind::processing alone; the other kinds leave it empty.
    ProcessingDialogHandle m_processing;
    // The detached coroutines write here through a pointer, so it is a member that outlives the
    // single test function.
    std::optional<QString> m_answer;
};

void TestAppDialog::init() {
    // Without the reset, the answer of the row before would satisfy this row's wait at once.
    m_answer.reset();
    m_app = std::make_unique<zanthor::test::WindowFixture>(zanthor::test::vietnameseDeviceOverrides());
    // When this fails, QTest skips the test function, so no dialog is opened over a window that
    // never came up.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestAppDialog::cleanup() {
    // The handle goes first, while the window that its dialog belongs to still stands.
    m_processing = {};
    m_app.reset();
}

// Returns without waiting for the dialog to end. The tests ask for topDialog() straight
// afterwards, so they rely on the show functions putting the dialog on the navigator before they
// first suspend.
void TestAppDialog::open(Kind kind) {
    Navigator* context = m_app->navigator();
    switch (kind) {
    case Kind::message:
    case Kind::messageBackBlocked:
        // The two message kinds share this call; canPop is true for message and false for
        // messageBackBlocked.
        startDetached(noteClosed(
            showMessageDialog(context, QStringLiteral("Đã lưu"), {.canPop = kind == Kind::message}), &m_answer));
        break;
    case Kind::confirm:
        startDetached(noteAnswer(showConfirmAction(context, QStringLiteral("In lại hoá đơn?")), &m_answer));
        break;
    case Kind::destructiveConfirm:
        startDetached(noteAnswer(
            showConfirmAction(context, QStringLiteral("Xác nhận huỷ đơn bàn?"), {.destructive = true}), &m_answer));
        break;
    case Kind::input:
        startDetached(noteAnswer(
            showConfirmInputDialog(context, QStringLiteral("0"), QStringLiteral("Lưu"), QStringLiteral("Số lượng")),
            &m_answer));
        break;
    case Kind::error:
        startDetached(noteClosed(showErrorDialog(context, QStringLiteral("Không thể kết nối tới máy chủ")), &m_answer));
        break;
    case Kind::processing:
        // Nothing is noted here, so m_answer stays empty for this kind even after the dialog has
        // closed.
        m_processing = showProcessingDialog(context);
        break;
    }
}

void TestAppDialog::windowCloseRequest_data() {
    QTest::addColumn<Kind>("kind");
    // Whether the request alone closes the dialog. Rows with false expect it to stay open and
    // unanswered.
    QTest::addColumn<bool>("closes");
    QTest::newRow("message") << Kind::message << true;
    QTest::newRow("message, back blocked") << Kind::messageBackBlocked << false;
    QTest::newRow("confirmation") << Kind::confirm << false;
    QTest::newRow("input") << Kind::input << true;
    QTest::newRow("error") << Kind::error << false;
    QTest::newRow("processing") << Kind::processing << false;
}

// Sends the request to the native window. A dialog that refuses it must remain unchanged, and must
// still close when the program itself asks, so that the refusal is shown to concern the user's
// request and not closing as such.
void TestAppDialog::windowCloseRequest() {
    QFETCH(Kind, kind);
    QFETCH(bool, closes);
    open(kind);
    QDialog* dialog = m_app->topDialog();
    QVERIFY(dialog);
    // windowHandle() is null until the native window exists, and the request below is addressed to
    // that window.
    QTRY_VERIFY(dialog->isVisible() && dialog->windowHandle());

    // What the window manager sends when the user closes the window.
    QCloseEvent request;
    // An event built by hand counts as sent by the program; the mark makes it look like one from
    // the window system. Despite its name, the helper takes other events than key events.
    QSpontaneKeyEvent::setSpontaneous(&request);
    QCoreApplication::sendEvent(dialog->windowHandle(), &request);
    // Gives a dialog that would close a little later the time to do so, otherwise the checks for
    // "still open" could pass too early.
    QCoreApplication::processEvents();

    if (closes) {
        // Depth 1 is the window's own page with no dialog left above it.
        QTRY_COMPARE(m_app->navigator()->depth(), 1);
        return;
    }
    QCOMPARE(m_app->topDialog(), dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!m_answer);
    // This kind never sets m_answer, so only the depth below can tell that it has closed.
    if (kind == Kind::processing) {
        m_processing.close();
    } else {
        dialog->close();
        QTRY_VERIFY(m_answer);
    }
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

// Plain and destructive confirmations differ in what Enter does: the first answers "true", the
// second "false". The Tab rows show that focus goes round: one Tab in the plain confirmation
// reaches cancel, a second returns to agree. Return and keypad Enter have separate rows because Qt
// reports them as different keys.
void TestAppDialog::keyboardAnswers_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("answer");
    QTest::newRow("message: Enter") << Kind::message << QList<Qt::Key>{Qt::Key_Return} << QStringLiteral("closed");
    QTest::newRow("message, back blocked: keypad Enter")
        << Kind::messageBackBlocked << QList<Qt::Key>{Qt::Key_Enter} << QStringLiteral("closed");
    QTest::newRow("error: Enter closes, no ticket")
        << Kind::error << QList<Qt::Key>{Qt::Key_Return} << QStringLiteral("closed");
    QTest::newRow("confirmation: Enter agrees")
        << Kind::confirm << QList<Qt::Key>{Qt::Key_Return} << QStringLiteral("true");
    QTest::newRow("destructive confirmation: Enter keeps")
        << Kind::destructiveConfirm << QList<Qt::Key>{Qt::Key_Return} << QStringLiteral("false");
    QTest::newRow("destructive confirmation: keypad Enter keeps")
        << Kind::destructiveConfirm << QList<Qt::Key>{Qt::Key_Enter} << QStringLiteral("false");
    QTest::newRow("destructive confirmation: Tab to agree, Enter")
        << Kind::destructiveConfirm << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << QStringLiteral("true");
    QTest::newRow("confirmation: Tab to cancel, Enter")
        << Kind::confirm << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << QStringLiteral("false");
    QTest::newRow("confirmation: Tab twice, Space")
        << Kind::confirm << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space} << QStringLiteral("true");
}

void TestAppDialog::keyboardAnswers() {
    QFETCH(Kind, kind);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, answer);
    open(kind);
    QDialog* dialog = m_app->topDialog();
    QVERIFY(dialog);
    // Focus arrives from the window system with a delay; a key pressed before that would go to the
    // window behind.
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());

    for (Qt::Key key : keys) {
        press(key);
        // Checked after each Tab, because a Tab that reached no button would otherwise show up
        // only as a wrong answer after the next Enter.
        if (key == Qt::Key_Tab)
            QVERIFY2(qobject_cast<QAbstractButton*>(QApplication::focusWidget()), "Tab reaches a button");
    }

    QTRY_COMPARE(m_answer, std::optional<QString>(answer));
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

// The window under an open dialog that becomes active again (a dialog closed before it, the window
// manager) hands the keyboard to the dialog: typing never goes to the screen behind.
void TestAppDialog::theWindowUnderADialogPassesTheKeyboardOn() {
    open(Kind::input);
    QDialog* dialog = m_app->topDialog();
    QVERIFY(dialog);
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    m_app->window()->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    // The null widget lets the keys follow the real focus. Sending them to the field itself would
    // pass even if the keyboard had stayed with the window behind.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("12"));
    QCOMPARE(dialog->findChild<TextFieldSimpleWidget*>()->text(), QStringLiteral("12"));
    dialog->reject();
}

// "typed" holds the keys, "fieldText" what the field must then contain, and "answer" what the
// dialog returns after the "last" key. The first row keeps the blanks in the field but not in the
// answer, so trimming belongs to confirming and not to typing. The Escape rows return no value
// although the field holds text.
void TestAppDialog::inputTypedWithoutClicking_data() {
    QTest::addColumn<InputKind>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("last");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("answer");
    QTest::newRow("one line: Return confirms the trimmed text")
        << InputKind::oneLine << QStringLiteral("  GIAM10 ") << Qt::Key_Return << QStringLiteral("  GIAM10 ")
        << QStringLiteral("GIAM10");
    QTest::newRow("phone keyboard: keypad Enter confirms")
        << InputKind::phone << QStringLiteral("0901234567") << Qt::Key_Enter << QStringLiteral("0901234567")
        << QStringLiteral("0901234567");
    QTest::newRow("hidden code: Return confirms") << InputKind::hidden << QStringLiteral("4821") << Qt::Key_Return
                                                  << QStringLiteral("4821") << QStringLiteral("4821");
    QTest::newRow("one line: Escape cancels") << InputKind::oneLine << QStringLiteral("12") << Qt::Key_Escape
                                              << QStringLiteral("12") << QStringLiteral("none");
    QTest::newRow("multi-line: Return breaks the line, Escape cancels")
        << InputKind::multiLine << QStringLiteral("it cay\rkhong hanh") << Qt::Key_Escape
        << QStringLiteral("it cay\nkhong hanh") << QStringLiteral("none");
}

// The caret is in the field when the dialog opens: keys go there without a click.
void TestAppDialog::inputTypedWithoutClicking() {
    QFETCH(InputKind, field);
    QFETCH(QString, typed);
    QFETCH(Qt::Key, last);
    QFETCH(QString, fieldText);
    QFETCH(QString, answer);
    startDetached(noteAnswer(showConfirmInputDialog(m_app->navigator(), QStringLiteral("0"), QStringLiteral("Lưu"),
                                                    QStringLiteral("Mã giảm giá"), optionsFor(field)),
                             &m_answer));
    auto* dialog = qobject_cast<ConfirmInputDialog*>(m_app->topDialog());
    QVERIFY(dialog);
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    // The focus sits on the editor inside the field, not on the field widget around it.
    QTRY_COMPARE(QApplication::focusWidget(), dialog->ctrlInput()->editor());
    // Compares two truths: the field shows a single line exactly when the row is not the
    // multi-line one.
    QCOMPARE(dialog->ctrlInput()->visibleLines() == 1, field != InputKind::multiLine);

    // A "\r" in the typed text is the Return key.
    const QStringList lines = typed.split(QLatin1Char('\r'));
    // Return is pressed between the parts: "it cay\rkhong hanh" gives two parts and one Return, a
    // text without "\r" gives one part and none.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            press(Qt::Key_Return);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), lines[i]);
    }
    QCOMPARE(dialog->ctrlInput()->text(), fieldText);
    // A Return inside the multi-line text must break the line and not confirm.
    QVERIFY(!m_answer);
    press(last);

    QTRY_COMPARE(m_answer, std::optional<QString>(answer));
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

void TestAppDialog::cardWithoutTranslucency_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("translucent");
    QTest::newRow("message, translucent display") << Kind::message << true;
    QTest::newRow("message, X11 without compositor") << Kind::message << false;
    QTest::newRow("input, X11 without compositor") << Kind::input << false;
    QTest::newRow("processing, X11 without compositor") << Kind::processing << false;
}

// Where transparent pixels would come out black, the window is the card alone, with no shadow room.
void TestAppDialog::cardWithoutTranslucency() {
    QFETCH(Kind, kind);
    QFETCH(bool, translucent);
    // Set before open(), so that the dialog is created under the display being tested.
    const WindowTranslucencyOverride display(translucent);
    open(kind);
    QDialog* dialog = m_app->topDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto* card = dialog->findChild<DialogFrame*>();
    QVERIFY(card);
    // The card has no size until the first layout has run.
    QTRY_VERIFY(!card->geometry().isEmpty());

    // The three properties change together. On a translucent display the card is smaller than the
    // window and carries an effect; otherwise it fills the window exactly and has none.
    QCOMPARE(dialog->testAttribute(Qt::WA_TranslucentBackground), translucent);
    QCOMPARE(card->geometry() == dialog->rect(), !translucent);
    QCOMPARE(card->graphicsEffect() != nullptr, translucent);
    if (!translucent) {
        // The mask cuts the window to the card's outline. The corner point (0, 0) lies outside it,
        // so rounded corners need no transparent pixels.
        QVERIFY(!dialog->mask().isEmpty());
        QVERIFY(!dialog->mask().contains(QPoint(0, 0)));
        // The left edge, half-way down, is the card's white, not the shadow's room.
        const QImage shot = dialog->grab().toImage();
        // Half-way down keeps clear of the corners that the mask cuts away.
        QCOMPARE(shot.pixelColor(1, shot.height() / 2), QColor(Qt::white));
        if (kind == Kind::processing)
            verifyProgressReadable(dialog, shot);
        m_app->saveShot(QStringLiteral("dialog_without_translucency_") + kindName(kind));
    }
}

ZANTHOR_GUI_TEST(TestAppDialog)
#include "tst_app_dialog.moc"
