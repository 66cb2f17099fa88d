/*
 * Drives the dialog that asks for a code before an action may run. init() overrides the two
 * providers involved: one says whether the question is skipped, the other stands in for the check,
 * noting the code in m_codes and answering with m_answer. With m_hold set the check waits at
 * m_gate, which lets a test act while the dialog is verifying. ask() writes "action" or "cancel"
 * and finally "done" into m_journal, so comparing that list checks what ran and in which order.
 */
#include "support/gate.h"
#include "support/test_registry.h"

using zanthor::test::Gate;
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/session/widget_services.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>

// Holds a code check until the test lets it answer.
class TestConfirmCodeDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void skippedWhenTheMenuSaysSo_data();
    void skippedWhenTheMenuSaysSo();
    void sendsTheTrimmedCode_data();
    void sendsTheTrimmedCode();
    void typedAndSentByKeyboard_data();
    void typedAndSentByKeyboard();
    void acceptedCodeRunsActionAfterClosing();
    void wrongCodeShowsReasonOverTheDialog();
    void backIsBlockedInBothForms();
    void cancelRunsCancelAction();
    void cancelWhileVerifyingDropsTheAnswer_data();
    void cancelWhileVerifyingDropsTheAnswer();
    void opensOnTheRootNavigator();

private:
    QDialog* topDialog() const { return m_app->topDialog(); }
    // Looks through the window's children and gives null when no code dialog exists. Unlike
    // topDialog(), it also finds one that lies under another dialog.
    ConfirmCodeDialog* codeDialog() const { return m_app->window()->findChild<ConfirmCodeDialog*>(); }
    // Needs an open code dialog, since codeDialog() is used without a null check.
    QLineEdit* codeField() const { return codeDialog()->ctrlCode()->lineEdit(); }
    void type(const QString& code);
    void click(QDialog* dialog, const QString& name);
    QCoro::Task<> ask(QWidget* context, bool isRequired = false);

    std::unique_ptr<zanthor::test::WindowFixture> m_app;
    // Opening it releases a check that is waiting because of m_hold.
    Gate m_gate;
    bool m_hold = false;
    bool m_ignore = false;
    // Counts the checks that ran to their end, so a test can tell that a late answer has really
    // been given.
    int m_answered = 0;
    QStringList m_codes;
    // What the check answers: no value accepts the code, a text refuses it and is the reason shown
    // to the user.
    std::optional<QString> m_answer;
    QStringList m_journal;
};

void TestConfirmCodeDialog::init() {
    m_codes.clear();
    m_journal.clear();
    m_answer.reset();
    m_hold = false;
    m_ignore = false;
    m_answered = 0;
    std::vector<ProviderOverride> overrides = zanthor::test::vietnameseDeviceOverrides();
    // The flag is read when the provider is evaluated, not here, so a test can set it after init()
    // as long as it does so before ask().
    overrides.push_back(override(ignoreCheckCodeWaiterProvider, [this](Ref&) { return m_ignore; }));
    overrides.push_back(override(checkCodeWaiterProvider, [this](Ref&) -> WaiterCodeCheck {
        // The captured pointer lives in the closure and not in the coroutine's frame, so the
        // returned check has to stay alive while one of its calls waits at the gate.
        return [this](QString code) -> QCoro::Task<std::optional<QString>> {
            // Noted before the wait, so m_codes shows what was sent even while the check is held.
            m_codes << code;
            if (m_hold) {
                // A signal sent before this wait begins is not seen, so tests press confirm first
                // and open the gate afterwards.
                auto opening = qCoro(&m_gate, &Gate::opened);
                co_await std::move(opening);
            }
            // Read after the gate, so a test can still choose the answer while the check is
            // waiting.
            const std::optional<QString> answer = m_answer;
            ++m_answered;
            co_return answer;
        };
    }));
    m_app = std::make_unique<zanthor::test::WindowFixture>(std::move(overrides));
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestConfirmCodeDialog::cleanup() {
    m_app.reset();
}

void TestConfirmCodeDialog::type(const QString& code) {
    // Cleared first, so the call replaces what is in the field; with an empty code it leaves the
    // field empty.
    codeField()->clear();
    QTest::keyClicks(codeField(), code);
}

void TestConfirmCodeDialog::click(QDialog* dialog, const QString& name) {
    auto* button = dialog->findChild<QAbstractButton*>(name);
    // The message names the missing button. A failure leaves this helper, not the calling test.
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// A QCoro task starts running when it is called, so ask() gets as far as the open dialog before it
// returns, and the tests can use codeDialog() right away.
QCoro::Task<> TestConfirmCodeDialog::ask(QWidget* context, bool isRequired) {
    auto asking = showConfirmCodeDialog(
        context, m_app->container(),
        [this] { m_journal << (codeDialog() && codeDialog()->isVisible() ? "action while open" : "action"); },
        {.cancelAction =
             [this] { m_journal << (codeDialog() && codeDialog()->isVisible() ? "cancel while open" : "cancel"); },
         .isRequired = isRequired});
    co_await std::move(asking);
    // Comes after the await, so it follows whichever callback the dialog has run.
    m_journal << QStringLiteral("done");
}

// The question is left out only when it is switched off and not required; isRequired wins over the
// switch.
void TestConfirmCodeDialog::skippedWhenTheMenuSaysSo_data() {
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("isRequired");
    QTest::addColumn<bool>("asks");
    QTest::newRow("asked") << false << false << true;
    QTest::newRow("switched off") << true << false << false;
    QTest::newRow("switched off but required") << true << true << true;
}

void TestConfirmCodeDialog::skippedWhenTheMenuSaysSo() {
    QFETCH(bool, ignore);
    QFETCH(bool, isRequired);
    QFETCH(bool, asks);
    m_ignore = ignore;
    auto task = ask(m_app->window()->navigator(), isRequired);
    QCOMPARE(codeDialog() != nullptr, asks);
    if (asks) {
        QVERIFY(m_journal.isEmpty());
        QCOMPARE(topDialog(), codeDialog());
        // The dialog is cancelled to let the task end before the window is taken down.
        click(codeDialog(), QStringLiteral("confirmCodeCancel"));
        QTRY_VERIFY(m_journal.contains(QStringLiteral("done")));
    } else {
        // No waiting here: without a dialog, action and end are reached before ask() returns. No
        // code is sent either.
        QCOMPARE(m_journal, (QStringList{QStringLiteral("action"), QStringLiteral("done")}));
        QVERIFY(m_codes.isEmpty());
    }
}

void TestConfirmCodeDialog::sendsTheTrimmedCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("blanks around") << QStringLiteral("  4821 ") << QStringLiteral("4821");
    // An empty field is not held back by the dialog: the check receives one empty code and
    // decides.
    QTest::newRow("empty") << QString() << QString();
}

void TestConfirmCodeDialog::sendsTheTrimmedCode() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    auto task = ask(m_app->window()->navigator());
    QCOMPARE(codeField()->echoMode(), QLineEdit::Password);
    QCOMPARE(codeField()->placeholderText(), S::current().enterAuthCode());
    type(typed);
    if (!typed.isEmpty())
        m_app->saveShot(QStringLiteral("dialog_confirm_code"));
    click(codeDialog(), QStringLiteral("confirmCodeConfirm"));
    // m_answer is empty here, so the check accepts both rows and the action follows.
    QTRY_COMPARE(m_codes, QStringList{sent});
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("action"), QStringLiteral("done")}));
}

void TestConfirmCodeDialog::typedAndSentByKeyboard_data() {
    QTest::addColumn<bool>("overDialog");
    QTest::addColumn<Qt::Key>("enter");
    QTest::newRow("over the page, Return") << false << Qt::Key_Return;
    QTest::newRow("over another dialog, keypad Enter") << true << Qt::Key_Enter;
}

// The waiter types the code and presses Enter without touching the mouse: the caret is in the field.
void TestConfirmCodeDialog::typedAndSentByKeyboard() {
    QFETCH(bool, overDialog);
    QFETCH(Qt::Key, enter);
    QWidget* context = m_app->window()->navigator();
    if (overDialog) {
        startDetached(showMessageDialog(context, QStringLiteral("Đơn bàn mới")));
        QTRY_VERIFY(topDialog() && topDialog()->isVisible());
        // The code dialog is then asked for from inside another dialog, and must take the keyboard
        // from it.
        context = topDialog();
    }
    auto task = ask(context);
    QTRY_COMPARE(QGuiApplication::focusWindow(), codeDialog()->windowHandle());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(codeField()));
    // The keys go wherever the focus is, not to the field by name, so they arrive only if the
    // dialog has put the caret there. The blanks are dropped: " 1234 " is sent as "1234".
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral(" 1234 "));
    QTest::keyClick(static_cast<QWidget*>(nullptr), enter);
    QTRY_COMPARE(m_codes, QStringList{QStringLiteral("1234")});
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("action"), QStringLiteral("done")}));
}

// Holds the check to prove that nothing runs while it is pending, then that the action comes after
// the dialog has closed.
void TestConfirmCodeDialog::acceptedCodeRunsActionAfterClosing() {
    m_hold = true;
    auto task = ask(m_app->window()->navigator());
    type(QStringLiteral("4821"));
    click(codeDialog(), QStringLiteral("confirmCodeConfirm"));
    QVERIFY(codeDialog()->isVerifying());
    m_app->saveShot(QStringLiteral("dialog_confirm_code_verifying"));
    QVERIFY(m_journal.isEmpty());
    m_gate.open();
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("action"), QStringLiteral("done")}));
    QCOMPARE(m_app->window()->navigator()->depth(), 1);
}

void TestConfirmCodeDialog::wrongCodeShowsReasonOverTheDialog() {
    m_answer = S::current().verificationCodeIsIncorrect();
    auto task = ask(m_app->window()->navigator());
    // Kept to check later that the same dialog comes back, not a new one.
    ConfirmCodeDialog* dialog = codeDialog();
    type(QStringLiteral("1111"));
    click(dialog, QStringLiteral("confirmCodeConfirm"));
    QTRY_COMPARE(topDialog()->objectName(), QStringLiteral("messageDialog"));
    QCOMPARE(topDialog()->findChild<QLabel*>(QStringLiteral("messageDialogMessage"))->text(), *m_answer);
    // Three levels: the page, the code dialog and the message with the reason on top.
    QCOMPARE(m_app->window()->navigator()->depth(), 3);
    QVERIFY(!dialog->isVerifying());
    QTRY_VERIFY(topDialog()->isVisible());
    m_app->saveShot(QStringLiteral("dialog_confirm_code_wrong"));
    click(topDialog(), QStringLiteral("messageDialogButton"));
    QTRY_COMPARE(topDialog(), static_cast<QDialog*>(dialog));
    // The refused code stays in the field, so the user can correct it.
    QCOMPARE(codeField()->text(), QStringLiteral("1111"));
    QVERIFY(m_journal.isEmpty());

    m_answer.reset();
    // Edits instead of calling type(), which would clear the field: "1111" loses its last digit
    // and gains a 2, giving "1112". Both codes then appear in m_codes in the order sent.
    QTest::keyClick(codeField(), Qt::Key_Backspace);
    QTest::keyClicks(codeField(), QStringLiteral("2"));
    click(dialog, QStringLiteral("confirmCodeConfirm"));
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("action"), QStringLiteral("done")}));
    QCOMPARE(m_codes, (QStringList{QStringLiteral("1111"), QStringLiteral("1112")}));
}

// Presses Escape while the code is being entered and again while it is being verified; neither may
// close the dialog or run the cancel action.
void TestConfirmCodeDialog::backIsBlockedInBothForms() {
    m_hold = true;
    auto task = ask(m_app->window()->navigator());
    QTest::keyClick(codeDialog(), Qt::Key_Escape);
    // Lets a close that is merely delayed take place before the dialog is checked to be still on
    // top.
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), codeDialog());
    click(codeDialog(), QStringLiteral("confirmCodeConfirm"));
    QVERIFY(codeDialog()->isVerifying());
    QTest::keyClick(codeDialog(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), codeDialog());
    // Set while the check is waiting, so it is refused once the gate opens. After the message is
    // dismissed, cancel must work again.
    m_answer = QStringLiteral("Mất kết nối");
    m_gate.open();
    QTRY_COMPARE(topDialog()->objectName(), QStringLiteral("messageDialog"));
    click(topDialog(), QStringLiteral("messageDialogButton"));
    QTRY_COMPARE(topDialog(), codeDialog());
    click(codeDialog(), QStringLiteral("confirmCodeCancel"));
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("cancel"), QStringLiteral("done")}));
}

void TestConfirmCodeDialog::cancelRunsCancelAction() {
    auto task = ask(m_app->window()->navigator());
    type(QStringLiteral("4821"));
    click(codeDialog(), QStringLiteral("confirmCodeCancel"));
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("cancel"), QStringLiteral("done")}));
    // Cancelling discards the typed code without sending it to the check.
    QVERIFY(m_codes.isEmpty());
}

void TestConfirmCodeDialog::cancelWhileVerifyingDropsTheAnswer_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("accepted later") << std::optional<QString>();
    QTest::newRow("refused later") << std::optional(S::current().verificationCodeIsIncorrect());
}

// A check that does not answer holds nobody: the verifying view offers cancel, and the answer that comes after it
// runs nothing and shows nothing.
void TestConfirmCodeDialog::cancelWhileVerifyingDropsTheAnswer() {
    QFETCH(std::optional<QString>, answer);
    m_hold = true;
    m_answer = answer;
    auto task = ask(m_app->window()->navigator());
    type(QStringLiteral("4821"));
    click(codeDialog(), QStringLiteral("confirmCodeConfirm"));
    QVERIFY(codeDialog()->isVerifying());
    // The verifying view has a cancel button of its own, apart from the one beside the code field.
    auto* cancel = codeDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmCodeVerifyingCancel"));
    QVERIFY(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE(m_journal, (QStringList{QStringLiteral("cancel"), QStringLiteral("done")}));
    QCOMPARE(m_app->window()->navigator()->depth(), 1);

    m_gate.open();
    // Waits until the late answer has been given; without this the checks below could pass before
    // there was anything to drop.
    QTRY_COMPARE(m_answered, 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_journal, (QStringList{QStringLiteral("cancel"), QStringLiteral("done")}));
    QCOMPARE(m_app->window()->navigator()->depth(), 1);
}

// Asks from a page inside a nested navigator. The nested depth stays at 1 while the code dialog is
// on top, which shows that the dialog went to the window's own navigator.
void TestConfirmCodeDialog::opensOnTheRootNavigator() {
    auto* page = new QWidget;
    auto* nested = new Navigator(m_app->container(), page);
    QTest::qWait(0);
    auto pageTask = push(m_app->window()->navigator(), nested);
    auto task = ask(page);
    QCOMPARE(nested->depth(), 1);
    QCOMPARE(topDialog(), codeDialog());
    click(codeDialog(), QStringLiteral("confirmCodeCancel"));
    QTRY_VERIFY(m_journal.contains(QStringLiteral("done")));
}

ZANTHOR_GUI_TEST(TestConfirmCodeDialog)
#include "tst_confirm_code_dialog.moc"
