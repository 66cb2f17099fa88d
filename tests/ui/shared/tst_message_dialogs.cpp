/*
 * Opens the message, error, confirm and input dialogs over a test window and checks their texts,
 * layout, ways of closing and results. A test usually starts a coroutine that opens a dialog and
 * waits for it, then acts as the user by pressing buttons found by object name, sending Escape or
 * tapping outside. The answer reaches locals that the coroutine captures by reference, so a test
 * ends its dialog before it returns. A navigator depth of 1 means that no dialog is left open. The
 * window fixture is built anew for each row, so no dialog carries over to the next.
 */
#include "support/record_test_helpers.h"
#include "support/shown_text.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "core/changes/paid_order.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The ways a user may try to end a dialog. The button's object name differs between dialogs, so
// for that value the tests click the button themselves.
enum class Closing { button, back, tapOutside };

// Types the text as one key event, as an input method or a paste delivers it (QTest::keyClicks is ASCII only).
void typeText(QWidget* editor, const QString& text) {
    // The key code is unknown on purpose: the editor takes the characters from the event's text.
    // sendEvent delivers at once, so the editor has handled the text when this returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
}

} // namespace

class TestMessageDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageDialogClosing_data();
    void messageDialogClosing();
    void messageDialogTexts_data();
    void messageDialogTexts();
    void messageDialogWithoutContextShowsNothing();

    void confirmActionResult_data();
    void confirmActionResult();
    void confirmActionIgnoresBackAndTapOutside();
    void confirmActionNotCancel();
    void confirmWithChildCheck();

    void longTextShowsWhole_data();
    void longTextShowsWhole();
    void noticeShowsItsTextWithoutScrolling_data();
    void noticeShowsItsTextWithoutScrolling();

    void inputDialogResult_data();
    void inputDialogResult();
    void inputDialogDropsEmoji();
    void inputDialogLines();

private:
    void close(Closing how);

    // Lives from init() to cleanup(), that is for one row. Pointers got from it, such as the
    // navigator or a label, must not be kept longer.
    std::unique_ptr<zanthor::test::WindowFixture> m_app;
};

void TestMessageDialogs::init() {
    m_app = std::make_unique<zanthor::test::WindowFixture>(
        zanthor::test::vietnameseDeviceOverrides(QStringLiteral("\"Zanthor-Order\"")));
    // Clicks, key presses and layout checks need a window that is really on screen. A failure here
    // skips the test function for that row.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestMessageDialogs::cleanup() {
    // Also runs after a failed check, so a dialog that a broken row left open goes away with its
    // window.
    m_app.reset();
}

void TestMessageDialogs::close(Closing how) {
    switch (how) {
    case Closing::button:
        break;
    case Closing::back:
        QTest::keyClick(m_app->topDialog(), Qt::Key_Escape);
        break;
    case Closing::tapOutside:
        m_app->tapOutside();
        break;
    }
}

// The rows show that canPop governs only the back key: the button closes even when it is false,
// and a tap outside does not close even when it is true.
void TestMessageDialogs::messageDialogClosing_data() {
    QTest::addColumn<bool>("canPop");
    QTest::addColumn<Closing>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("button") << true << Closing::button << true;
    QTest::newRow("button, back blocked") << false << Closing::button << true;
    QTest::newRow("back") << true << Closing::back << true;
    QTest::newRow("back blocked") << false << Closing::back << false;
    QTest::newRow("tap outside") << true << Closing::tapOutside << false;
}

void TestMessageDialogs::messageDialogClosing() {
    QFETCH(bool, canPop);
    QFETCH(Closing, how);
    QFETCH(bool, closes);
    bool done = false;
    // The coroutine runs as soon as it is called, up to the first wait that suspends, so the
    // dialog is already open on the next line. The lambda has a name because its captures live in
    // the lambda object, which must exist until the coroutine ends.
    auto run = [&]() -> QCoro::Task<> {
        auto showing = showMessageDialog(m_app->navigator(), QStringLiteral("Đã lưu"), {.canPop = canPop});
        co_await std::move(showing);
        done = true;
    };
    auto task = run();
    QVERIFY(m_app->topDialog());
    if (how == Closing::button)
        m_app->click(QStringLiteral("messageDialogButton"));
    else
        close(how);
    if (closes) {
        QTRY_VERIFY(done);
        QCOMPARE(m_app->navigator()->depth(), 1);
    } else {
        // Lets a wrongly queued close take effect first; otherwise the two checks below could pass
        // too early.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QVERIFY(m_app->topDialog());
        // Proves that the refused attempt left the dialog usable, and ends the coroutine before
        // the locals it refers to go out of scope.
        m_app->click(QStringLiteral("messageDialogButton"));
        QTRY_VERIFY(done);
    }
}

void TestMessageDialogs::messageDialogTexts_data() {
    QTest::addColumn<std::optional<QString>>("titleMessage");
    QTest::newRow("plain") << std::optional<QString>();
    QTest::newRow("with bold line") << std::optional<QString>(QStringLiteral("Không thể áp dụng mã"));
}

void TestMessageDialogs::messageDialogTexts() {
    QFETCH(std::optional<QString>, titleMessage);
    auto task = showMessageDialog(m_app->navigator(), QStringLiteral("Mã giảm giá đã hết hạn sử dụng."),
                                  {.titleMessage = titleMessage});
    QVERIFY(m_app->topDialog());
    QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("messageDialogTitle"))->text(), S::current().notification());
    QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("messageDialogButton"))->text(), S::current().confirm());
    // The lookup gives null when the dialog has no such label, so the row without a bold line
    // expects the label to be absent, not just empty.
    auto* bold = m_app->inDialog<QLabel>(QStringLiteral("messageDialogTitleMessage"));
    QCOMPARE(bold != nullptr, titleMessage.has_value());
    if (bold)
        QCOMPARE(bold->text(), *titleMessage);
    // Retried because the device's text may arrive after the dialog has opened. The name was given
    // to the fixture in double quotes and is shown without them.
    QTRY_COMPARE(m_app->inDialog<QLabel>(QStringLiteral("deviceNetworkText"))->text(),
                 QStringLiteral("Zanthor-Order (192.168.1.15)"));
    m_app->saveShot(titleMessage ? QStringLiteral("dialog_message_title_message") : QStringLiteral("dialog_message"));
    m_app->click(QStringLiteral("messageDialogButton"));
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

void TestMessageDialogs::messageDialogWithoutContextShowsNothing() {
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        auto showing = showMessageDialog(nullptr, QStringLiteral("x"));
        co_await std::move(showing);
        done = true;
    };
    auto task = run();
    // Checked without running the event loop: with no navigator the call has to finish at once
    // instead of suspending, or a caller would wait for a dialog that nobody can close.
    QVERIFY(done);
    QCOMPARE(m_app->navigator()->depth(), 1);
}

void TestMessageDialogs::confirmActionResult_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("callback");
    QTest::newRow("action") << QStringLiteral("confirmActionButton") << true << QStringLiteral("action");
    QTest::newRow("cancel") << QStringLiteral("confirmCancelButton") << false << QStringLiteral("cancel");
}

void TestMessageDialogs::confirmActionResult() {
    QFETCH(QString, button);
    QFETCH(bool, expected);
    QFETCH(QString, callback);
    QStringList journal;
    // The outer optional tells whether the coroutine has finished, the inner one is the dialog's
    // own answer. This keeps "not answered yet" apart from "closed without an answer".
    std::optional<std::optional<bool>> result;
    Navigator* navigator = m_app->navigator();
    // Records with each callback whether the dialog was still on the navigator at that moment;
    // depth 1 means it had already been removed.
    auto note = [&journal, navigator](const QString& name) {
        journal << name + (navigator->depth() == 1 ? QStringLiteral(" after close") : QStringLiteral(" while open"));
    };
    auto run = [&]() -> QCoro::Task<> {
        auto asking = showConfirmAction(navigator, QStringLiteral("Xác nhận huỷ đơn bàn?"),
                                        {.action = [&] { note(QStringLiteral("action")); },
                                         .actionCancel =
                                             [&] {
                                                 note(QStringLiteral("cancel"));
                                             }});
        result = co_await std::move(asking);
        journal << QStringLiteral("caller");
    };
    auto task = run();
    QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(), S::current().confirm());
    QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))->text(), S::current().agree());
    QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton"))->text(), S::current().cancel());
    if (expected)
        m_app->saveShot(QStringLiteral("dialog_confirm_action"));
    m_app->click(button);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::optional<bool>(expected));
    // Fixes the order: the dialog closes, then the callback of the pressed button runs, then the
    // waiting caller resumes. For the action row the journal is "action after close", "caller".
    // One entry per press also shows that the other callback stayed silent.
    QCOMPARE(journal, (QStringList{callback + QStringLiteral(" after close"), QStringLiteral("caller")}));
}

// A confirmation needs an explicit choice, so neither Escape nor a tap outside may give a result.
void TestMessageDialogs::confirmActionIgnoresBackAndTapOutside() {
    std::optional<std::optional<bool>> result;
    auto run = [&]() -> QCoro::Task<> {
        auto asking = showConfirmAction(m_app->navigator(), QStringLiteral("?"));
        result = co_await std::move(asking);
    };
    auto task = run();
    close(Closing::back);
    close(Closing::tapOutside);
    // Gives a queued close the chance to run before the checks that the dialog is still there.
    QCoreApplication::processEvents();
    QVERIFY(!result);
    QVERIFY(m_app->topDialog());
    m_app->click(QStringLiteral("confirmCancelButton"));
    // The value on the right is a finished coroutine whose answer is false. While the dialog is
    // open the outer optional is empty, which does not match, so the check keeps retrying.
    QTRY_COMPARE(result, std::optional<std::optional<bool>>(false));
}

void TestMessageDialogs::confirmActionNotCancel() {
    std::optional<std::optional<bool>> result;
    auto run = [&]() -> QCoro::Task<> {
        auto asking = showConfirmAction(
            m_app->navigator(), QStringLiteral("Đơn đã được gửi bếp."),
            {.actionTitle = QStringLiteral("OK"), .notCancel = true, .title = QStringLiteral("Thông tin")});
        result = co_await std::move(asking);
    };
    auto task = run();
    QVERIFY(!m_app->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton")));
    auto* action = m_app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"));
    QCOMPARE(action->text(), QStringLiteral("OK"));
    // Positions are only meaningful once the dialog is shown and laid out.
    QTRY_VERIFY(m_app->topDialog()->isVisible());
    // The button's centre is translated into the dialog's coordinates, as the button may sit
    // inside nested containers. Two pixels are allowed for rounding and margins: in a dialog 400
    // wide the centre may be anywhere from 198 to 202.
    const int centre = action->mapTo(m_app->topDialog(), action->rect().center()).x();
    QVERIFY2(qAbs(centre - m_app->topDialog()->width() / 2) <= 2, qPrintable(QString::number(centre)));
    m_app->click(QStringLiteral("confirmActionButton"));
    QTRY_COMPARE(result, std::optional<std::optional<bool>>(true));
}

// The check callback can veto the action. While it returns false a press runs only the check and
// the dialog stays open; once it returns true the next press runs the check again, then the
// action, and the result is true. Two presses thus give two checks and one action.
void TestMessageDialogs::confirmWithChildCheck() {
    int checks = 0;
    int actions = 0;
    bool allow = false;
    std::optional<std::optional<bool>> result;
    auto* body = new QLabel(QStringLiteral("Chọn bàn để chuyển đơn"));
    auto run = [&]() -> QCoro::Task<> {
        auto asking = showConfirmActionWithChild(m_app->navigator(), body,
                                                 {.action = [&] { ++actions; },
                                                  .onCheckAction =
                                                      [&] {
                                                          ++checks;
                                                          return allow;
                                                      }});
        result = co_await std::move(asking);
    };
    auto task = run();
    m_app->click(QStringLiteral("confirmActionButton"));
    QCoreApplication::processEvents();
    QCOMPARE(checks, 1);
    QCOMPARE(actions, 0);
    // A vetoed press must not resume the caller either.
    QVERIFY(!result);
    QVERIFY(m_app->topDialog());
    m_app->saveShot(QStringLiteral("dialog_confirm_with_child"));
    // The callback captured this variable by reference, so the open dialog sees the change on the
    // next press.
    allow = true;
    m_app->click(QStringLiteral("confirmActionButton"));
    QTRY_COMPARE(result, std::optional<std::optional<bool>>(true));
    QCOMPARE(checks, 2);
    QCOMPARE(actions, 1);
}

void TestMessageDialogs::longTextShowsWhole_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("window");
    // Pairs each dialog with the object name of its message label and makes two rows of it, eight
    // in all. The low window, 360 high, forces the text to scroll; the tall one gives the dialog
    // room to grow.
    for (const auto& [dialog, label] :
         {std::pair{"confirm action", "confirmActionMessage"}, std::pair{"message", "messageDialogMessage"},
          std::pair{"error", "errorDialogMessage"}, std::pair{"input", "confirmInputMessage"}}) {
        QTest::addRow("%s, tall window", dialog)
            << QString::fromLatin1(dialog) << QString::fromLatin1(label) << QSize(1280, 800);
        QTest::addRow("%s, low window", dialog)
            << QString::fromLatin1(dialog) << QString::fromLatin1(label) << QSize(1024, 360);
    }
}

// A long text is read whole: the dialog grows up to the window, then the text scrolls inside it; the buttons stay in
// view and can be pressed.
void TestMessageDialogs::longTextShowsWhole() {
    QFETCH(QString, dialog);
    QFETCH(QString, label);
    QFETCH(QSize, window);
    m_app->window()->resize(window);
    // The window system may apply the new size later, and the dialog has to be opened against the
    // final one.
    QTRY_COMPARE(m_app->window()->size(), window);
    const S& s = S::current();
    const QString paid = QStringLiteral("195.400 đ");
    const QString bill = QStringLiteral("265.600 đ");
    // Eight catalogue messages, one to a line, make a text of real wording that is longer than a
    // dialog normally shows.
    const QString text = QStringList{s.paidBillNotSent(paid, bill),
                                     s.paidBillLinesDiffer(QStringLiteral("Phở bò tái 2 → 3")),
                                     s.paidBillAddedWayOn(),
                                     s.paidOrderUnreadableAsk(paid),
                                     s.billDiffersFromPayment(paid, bill),
                                     s.alreadyPaidAsk(paid),
                                     s.billNotLoadedAfterPayment(),
                                     s.paidOrderFrozen(paid)}
                             .join(QLatin1Char('\n'));
    // Opens the dialog that the row names. The answers are dropped, since this test only looks at
    // the layout.
    const auto show = [&]() -> QCoro::Task<> {
        if (dialog == QLatin1String("confirm action")) {
            auto asking = showConfirmAction(m_app->navigator(), text);
            co_await std::move(asking);
        } else if (dialog == QLatin1String("message")) {
            auto telling = showMessageDialog(m_app->navigator(), text);
            co_await std::move(telling);
        } else if (dialog == QLatin1String("error")) {
            auto telling = showErrorDialog(m_app->navigator(), text);
            co_await std::move(telling);
        } else {
            auto asking = showConfirmInputDialog(m_app->navigator(), QStringLiteral("Lý do"), s.agree(), s.confirm(),
                                                 {.message = text});
            co_await std::move(asking);
        }
    };
    auto shown = show();
    QTRY_VERIFY(m_app->inDialog<QLabel>(label));
    QTRY_VERIFY(m_app->topDialog()->isVisible());
    // The helper returns a list of what cannot be seen; empty means that all is well, and
    // otherwise its entries become the failure message.
    const QStringList cut = zanthor::test::cutFromView(m_app->topDialog(), m_app->inDialog<QLabel>(label));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // The name is copied first because replace() changes a string in place. The low row of
    // "confirm action" is saved as dialog_long_text_confirm_action_360.
    m_app->saveShot(QStringLiteral("dialog_long_text_%1_%2")
                        .arg(QString(dialog).replace(QLatin1Char(' '), QLatin1Char('_')))
                        .arg(window.height()));
    // Popping from code closes any of the four dialogs alike, without knowing the names of their
    // buttons.
    m_app->navigator()->pop();
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

void TestMessageDialogs::noticeShowsItsTextWithoutScrolling_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    for (const char* language : {"vi", "en"}) {
        // Switches the language for this pass of the loop, before any message is read. The rows
        // store finished strings, so they keep the wording of their language after the scope ends.
        const zanthor::test::LanguageScope scope{QString::fromLatin1(language)};
        const S& s = S::current();
        const QString paid = QStringLiteral("195.400 đ");
        const ReportedPaymentModel payment{
            .orderId = 15, .amount = JsonNumber(qint64(195400)), .reportedAt = DateTime::local(2026, 3, 5, 11, 20)};
        // The amounts give a payment of 195.400 against 130.000, which is 65.400 too much.
        const QString overPaid = s.paymentAmountDiffers(paid, QStringLiteral("130.000 đ"));
        // Joins the paid notice and the over-payment on two lines, as one box may have to show
        // both.
        QTest::addRow("%s, paid", language)
            << QString::fromLatin1(language) << s.order_paid_by_guest() + QLatin1Char('\n') + overPaid;
        QTest::addRow("%s, over-payment", language) << QString::fromLatin1(language) << overPaid;
        QTest::addRow("%s, refusal", language)
            << QString::fromLatin1(language) << s.paidOrderFrozen(paid_order::paymentText(payment));
        QTest::addRow("%s, unreadable payment", language) << QString::fromLatin1(language) << s.paidOrderUnreadable();
    }
}

// The notice of a paid order, its refusals and the amount paid over the bill are read whole at the window's usual
// size: the box is as high as its lines and nothing of it scrolls.
void TestMessageDialogs::noticeShowsItsTextWithoutScrolling() {
    QFETCH(QString, language);
    QFETCH(QString, text);
    // The row's text is already in its language; this makes the dialog's own title and button
    // match it, as their width and height also count in the layout.
    const zanthor::test::LanguageScope scope(language);
    auto telling = showMessageDialog(m_app->navigator(), text);
    QTRY_VERIFY(m_app->inDialog<QLabel>(QStringLiteral("messageDialogMessage")));
    QTRY_VERIFY(m_app->topDialog()->isVisible());
    auto* label = m_app->inDialog<QLabel>(QStringLiteral("messageDialogMessage"));
    const QStringList cut = zanthor::test::cutFromView(m_app->topDialog(), label);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    auto* area = m_app->topDialog()->findChild<QScrollArea*>();
    // Makes sure that the scroll area found is the one around the message, or the measurements
    // below would be of something else.
    QVERIFY(area && area->widget() == label);
    // heightForWidth() gives the height that the wrapped text needs at its present width, and the
    // visible part must be at least as high. If 96 px were needed and 80 visible, the failure
    // would read "80 px shown of 96".
    QVERIFY2(area->viewport()->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 px shown of %2")
                            .arg(area->viewport()->height())
                            .arg(label->heightForWidth(label->width()))));
    // A maximum of 0 means that the scroll bar has no distance to travel.
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    // One language is enough for the pictures. The file name comes from the part of the row's tag
    // after the comma: "vi, unreadable payment" gives dialog_notice_unreadable_payment.
    if (language == QLatin1String("vi"))
        m_app->saveShot(QStringLiteral("dialog_notice_%1")
                            .arg(QString::fromLatin1(QTest::currentDataTag())
                                     .section(QLatin1Char(','), 1)
                                     .trimmed()
                                     .replace(QLatin1Char(' '), QLatin1Char('_'))));
    m_app->navigator()->pop();
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

// Separates an empty answer from no answer: confirming blanks gives an empty string, while cancel
// and back give no string even though "12" was typed. Surrounding blanks are cut, so "  12  "
// comes back as "12".
void TestMessageDialogs::inputDialogResult_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Closing>("how");
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("trimmed") << QStringLiteral("  12  ") << Closing::button << QStringLiteral("confirmInputAction")
                             << std::optional<QString>(QStringLiteral("12"));
    QTest::newRow("blanks give empty") << QStringLiteral("   ") << Closing::button
                                       << QStringLiteral("confirmInputAction") << std::optional<QString>(QString());
    QTest::newRow("cancel") << QStringLiteral("12") << Closing::button << QStringLiteral("confirmInputCancel")
                            << std::optional<QString>();
    QTest::newRow("back") << QStringLiteral("12") << Closing::back << QString() << std::optional<QString>();
}

void TestMessageDialogs::inputDialogResult() {
    QFETCH(QString, typed);
    QFETCH(Closing, how);
    QFETCH(QString, button);
    QFETCH(std::optional<QString>, expected);
    // The outer optional is filled when the dialog has ended; the inner one stays empty when the
    // user gave up.
    std::optional<std::optional<QString>> result;
    auto run = [&]() -> QCoro::Task<> {
        auto asking = showConfirmInputDialog(m_app->navigator(), QStringLiteral("0"), QStringLiteral("Lưu"),
                                             QStringLiteral("Số lượng"), {.maxLineInput = 1});
        result = co_await std::move(asking);
    };
    auto task = run();
    // With maxLineInput set to 1 the editor is a QLineEdit; without it, as in inputDialogLines(),
    // it is a QPlainTextEdit. Both carry the same object name, so the type asked for decides
    // whether the lookup succeeds.
    auto* field = m_app->inDialog<QLineEdit>(QStringLiteral("textFieldEditor"));
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QStringLiteral("0"));
    QTest::keyClicks(field, typed);
    // Done in every row after typing, so the result checked below also shows that the tap neither
    // closed the dialog nor lost the text.
    close(Closing::tapOutside);
    QCoreApplication::processEvents();
    QVERIFY2(m_app->topDialog(), "A tap outside leaves the dialog open");
    if (how == Closing::button)
        m_app->click(button);
    else
        close(how);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, expected);
}

// An emoji that arrives as input is dropped and the rest of the text is kept.
void TestMessageDialogs::inputDialogDropsEmoji() {
    auto task = showConfirmInputDialog(m_app->navigator(), QStringLiteral("Ghi chú"), QStringLiteral("Lưu"),
                                       QStringLiteral("Ghi chú món"),
                                       {.labelInput = QStringLiteral("Ghi chú cho bếp"),
                                        .maxLineInput = 1,
                                        .message = QStringLiteral("Ghi chú sẽ in trên phiếu bếp")});
    auto* field = m_app->inDialog<QLineEdit>(QStringLiteral("textFieldEditor"));
    typeText(field, QStringLiteral("ít cay"));
    // Puts the cursor in the middle, after "ít", so that the emoji would land inside the text and
    // the cursor's later position tells something.
    field->setCursorPosition(2);
    typeText(field, QStringLiteral("\U0001F600"));
    QCOMPARE(field->text(), QStringLiteral("ít cay"));
    // After the emoji is removed the cursor stands at the end: it was at 2 and is now at 6, the
    // length of "ít cay".
    QCOMPARE(field->cursorPosition(), int(field->text().size()));
    m_app->saveShot(QStringLiteral("dialog_confirm_input"));
    m_app->click(QStringLiteral("confirmInputCancel"));
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

// Without a line limit the editor starts one line high and grows with its content, and Return adds
// a line instead of confirming.
void TestMessageDialogs::inputDialogLines() {
    auto task = showConfirmInputDialog(m_app->navigator(), QStringLiteral("Ghi chú"), QStringLiteral("Gửi bếp"),
                                       QStringLiteral("Ghi chú gửi bếp"));
    QVERIFY(!m_app->inDialog<QLineEdit>(QStringLiteral("textFieldEditor")));
    auto* field = m_app->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlInput"));
    auto* editor = m_app->inDialog<QPlainTextEdit>(QStringLiteral("textFieldEditor"));
    QVERIFY(field && editor);
    QTRY_VERIFY(m_app->topDialog()->isVisible());
    QCOMPARE(field->visibleLines(), 1);
    // Taken only after the dialog is visible, since the height before layout would be no fair base
    // for the comparison below.
    const int oneLine = editor->height();
    editor->setFocus();
    typeText(editor, QStringLiteral("Bàn 5"));
    QTest::keyClick(editor, Qt::Key_Return);
    typeText(editor, QStringLiteral("không hành"));
    QCOMPARE(field->visibleLines(), 2);
    // The line count alone could change without the editor getting any higher, so the real height
    // is compared too.
    QVERIFY(editor->height() > oneLine);
    // The Return key pressed above must not have triggered a button and closed the dialog.
    QVERIFY(m_app->topDialog());
    m_app->click(QStringLiteral("confirmInputCancel"));
    QTRY_COMPARE(m_app->navigator()->depth(), 1);
}

ZANTHOR_GUI_TEST(TestMessageDialogs)
#include "tst_message_dialogs.moc"
