/*
 * Opens the pending-change dialog in a window fixture and checks which PendingChangeChoice comes
 * back and what the user is told on the way. Some tests start askPendingChange() in a coroutine
 * that stores its result in an optional, press a key or control in the top dialog and wait for the
 * optional to fill; the others build PendingChangeDialog directly to inspect its text and
 * controls. Two PendingAnswer factories decide how an answer ends: one returns a fixed
 * AnswerOutcome, the other leaves it to the waiter code. init() gives each test and data row its
 * own fixture.
 */
#include "support/shown_text.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include <QAbstractButton>

// The table in evidenceBeforeTheAnswer_data() carries AnswerOutcome values as a column, which
// needs a type known to Qt's meta-type system.
Q_DECLARE_METATYPE(AnswerOutcome)
#include <QLabel>

// The question for a change whose outcome is not known: it names the change, Enter checks again, Escape closes,
// and an answer counts only with the waiter code.
const QString kServerWords = QStringLiteral(
    "Máy chủ đang bận xử lý các yêu cầu của chi nhánh, vui lòng chờ trong giây lát rồi kiểm tra lại đơn bàn");

class TestPendingChangeDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<zanthor::test::WindowFixture> m_app;

    // An answer whose evidence step ends so, without asking for the waiter code.
    static PendingAnswer answerEndingIn(AnswerOutcome outcome) {
        // The confirm callback is ignored, so no code dialog opens. The outcome lives in the
        // closure, not in the coroutine; it is read before any suspension, since a QCoro task
        // starts at once. A co_await put before the co_return would require the closure to outlive
        // the task.
        return [outcome](bool, ConfirmAnswer) -> QCoro::Task<AnswerOutcome> {
            co_return outcome;
        };
    }
    // An answer that evidence cannot settle: the waiter code decides whether it is written.
    static PendingAnswer answerNeedingTheCode() {
        return [](bool, ConfirmAnswer confirm) -> QCoro::Task<AnswerOutcome> {
            // Calling confirm() brings up the code dialog, and its result alone picks the end:
            // true gives written, false gives cancelled, which leaves the question open.
            auto confirming = confirm();
            const bool confirmed = co_await std::move(confirming);
            co_return AnswerOutcome{.end = confirmed ? AnswerEnd::written : AnswerEnd::cancelled};
        };
    }

    // The table name and the time 19:42 are what eachWayOutEndsIt() looks for in the dialog text.
    // The finding keeps its default; anAnswerTheLastReadRulesOutIsNotOffered() fills it in.
    PendingChangeQuestion question() const {
        const S& s = S::current();
        return {.what = s.pending_kitchen_send() + QStringLiteral(" · Bàn 5"),
                .since = DateTime::local(2026, 12, 17, 19, 42),
                .arrivedTitle = s.answer_reached_kitchen(),
                .notArrivedTitle = s.answer_not_reached_kitchen()};
    }

private slots:
    // The tables' texts are those of the fixture's language, whichever test runs first.
    void initTestCase() { S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt}); }
    void init() {
        m_app = std::make_unique<zanthor::test::WindowFixture>(zanthor::test::vietnameseDeviceOverrides());
        // Dialogs and key presses need a window that is really on screen, so no test starts before
        // it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }
    void cleanup() { m_app.reset(); }

    void eachWayOutEndsIt_data() {
        // A row uses either a key or a button: key 0 means that the named button is clicked, and
        // rows with a key leave the name empty.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("Enter checks again") << int(Qt::Key_Return) << QString() << int(PendingChangeChoice::checkAgain);
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << QString() << int(PendingChangeChoice::close);
        QTest::newRow("check again") << 0 << QStringLiteral("pendingChangeCheckAgain")
                                     << int(PendingChangeChoice::checkAgain);
        QTest::newRow("close") << 0 << QStringLiteral("pendingChangeClose") << int(PendingChangeChoice::close);
    }
    void eachWayOutEndsIt() {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(int, choice);
        std::optional<PendingChangeChoice> chosen;
        // The coroutine reaches chosen through the closure when it resumes, so both run and chosen
        // must stay alive until the dialog has answered. That is why the lambda has a name and is
        // not called on the spot.
        auto run = [&]() -> QCoro::Task<> {
            auto asking = askPendingChange(m_app->navigator(), m_app->container(), question(),
                                           S::current().request_still_checking(), answerNeedingTheCode());
            chosen = co_await std::move(asking);
        };
        auto task = run();
        QTRY_VERIFY(m_app->topDialog());
        const QString text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"))->text();
        QVERIFY2(text.contains(QStringLiteral("Bàn 5")) && text.contains(QStringLiteral("19:42")), qPrintable(text));
        // Every answer is an enabled control.
        for (const char* name :
             {"pendingChangeCheckAgain", "pendingChangeClose", "pendingChangeArrived", "pendingChangeNotArrived"})
            QVERIFY(m_app->inDialog<QAbstractButton>(QString::fromLatin1(name))->isEnabled());
        if (key != 0)
            QTest::keyClick(m_app->topDialog(), Qt::Key(key));
        else
            m_app->click(button);
        // The result arrives through the event loop after the press, so it is waited for before it
        // is read.
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(int(*chosen), choice);
    }

    // The general "still checking" line is left out: the line naming the change says it, under the server's words.
    void theServersWordsStandAboveTheChange() {
        const S& s = S::current();
        // The detail has two lines, the general one and the server's. The text must start with the
        // second and go on after a line break, which proves that the first was dropped and that
        // the question still follows.
        auto* dialog = new PendingChangeDialog(
            question(), s.request_still_checking() + QLatin1Char('\n') + s.server_said(QStringLiteral("Máy chủ bận")),
            m_app->container(), answerNeedingTheCode(), std::make_shared<PendingAnswerEnd>());
        auto shown = openAppDialog(m_app->navigator(), dialog);
        QTRY_VERIFY(m_app->topDialog());
        const QString text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"))->text();
        QVERIFY2(text.startsWith(s.server_said(QStringLiteral("Máy chủ bận")) + QLatin1Char('\n')), qPrintable(text));
        QVERIFY2(!text.contains(s.request_still_checking()), qPrintable(text));
        // Ends the dialog while the fixture's window still exists; cleanup() takes that down next.
        dialog->reject();
    }

    // A long account of the server is read whole down to the change it names: the dialog grows up to the window, then
    // the text scrolls; every answer stays in view and can be pressed.
    void aLongQuestionShowsWhole_data() {
        QTest::addColumn<QSize>("window");
        // The same four server messages are shown at heights of 800 and 360, so the dialog meets
        // both a window with much more room and one with little.
        QTest::newRow("tall window") << QSize(1280, 800);
        QTest::newRow("low window") << QSize(1024, 360);
    }
    void aLongQuestionShowsWhole() {
        QFETCH(QSize, window);
        m_app->window()->resize(window);
        // A resize may take effect later, and the dialog is to be laid out against the final size,
        // so the test waits for it.
        QTRY_COMPARE(m_app->window()->size(), window);
        const S& s = S::current();
        QStringList detail;
        for (int line = 0; line < 4; ++line)
            detail << s.server_said(kServerWords);
        auto* dialog = new PendingChangeDialog(question(), detail.join(QLatin1Char('\n')), m_app->container(),
                                               answerNeedingTheCode(), std::make_shared<PendingAnswerEnd>());
        auto shown = openAppDialog(m_app->navigator(), dialog);
        QTRY_VERIFY(dialog->isVisible());
        auto* text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"));
        // Lists what is hidden or cut off; an empty list is a pass, and the entries become the
        // failure message.
        const QStringList cut = zanthor::test::cutFromView(dialog, text);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        dialog->reject();
    }

    // "It reached the kitchen" asks for the waiter code once evidence cannot tell; leaving that dialog answers
    // nothing and the question stays.
    void anAnswerNeedsTheWaiterCode() {
        std::optional<PendingChangeChoice> chosen;
        auto run = [&]() -> QCoro::Task<> {
            auto asking =
                askPendingChange(m_app->navigator(), m_app->container(), question(), QString(), answerNeedingTheCode());
            chosen = co_await std::move(asking);
        };
        auto task = run();
        QTRY_VERIFY(m_app->topDialog());
        m_app->saveShot(QStringLiteral("dialog_pending_change"));
        m_app->click(QStringLiteral("pendingChangeArrived"));
        // The press runs answerNeedingTheCode(), whose confirm() puts the code dialog on top.
        // Cancelling it returns false, the answer ends as cancelled, and the question is the top
        // dialog again with nothing chosen.
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("confirmCodeDialog"));
        QVERIFY(!chosen);
        m_app->click(QStringLiteral("confirmCodeCancel"));
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("pendingChangeDialog"));
        // Being on top again does not yet mean that the controls take clicks, so the test waits
        // for that too.
        QTRY_VERIFY(m_app->inDialog<QAbstractButton>(QStringLiteral("pendingChangeClose"))->isEnabled());
        QVERIFY(!chosen);
        m_app->click(QStringLiteral("pendingChangeClose"));
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, PendingChangeChoice::close);
    }

    // What the engine found before writing the answer decides the choice; what contradicts the answer is shown
    // with what was found, and an answer refused leaves the question open with why.
    void evidenceBeforeTheAnswer_data() {
        const S& s = S::current();
        const QString found = QStringLiteral("Lượt 4 trong lịch sử gọi món có đúng các món này");
        // An empty told means that no message follows the press. A choice of -1 means that the
        // question stays open, so there is no choice to compare.
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<AnswerOutcome>("outcome");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("told");
        QTest::newRow("written as answered")
            << QStringLiteral("pendingChangeNotArrived") << AnswerOutcome{.end = AnswerEnd::written}
            << int(PendingChangeChoice::notArrived) << QString();
        // The finding beats the button: "not arrived" was pressed, yet the choice is arrived, and
        // the user is told because the two differ. In the next row the same finding agrees with
        // the button, so nothing is told.
        QTest::newRow("found carried out, answered not")
            << QStringLiteral("pendingChangeNotArrived")
            << AnswerOutcome{.end = AnswerEnd::foundArrived, .finding = found} << int(PendingChangeChoice::arrived)
            << s.answer_found_arrived(found);
        QTest::newRow("found carried out, answered so")
            << QStringLiteral("pendingChangeArrived") << AnswerOutcome{.end = AnswerEnd::foundArrived, .finding = found}
            << int(PendingChangeChoice::arrived) << QString();
        QTest::newRow("proven absent, answered carried out")
            << QStringLiteral("pendingChangeArrived") << AnswerOutcome{.end = AnswerEnd::foundAbsent, .finding = found}
            << int(PendingChangeChoice::notArrived) << s.answer_found_absent(found);
        // Nothing is left to answer, so neither arrived nor notArrived comes back; the question
        // closes with a message.
        QTest::newRow("settled meanwhile")
            << QStringLiteral("pendingChangeArrived") << AnswerOutcome{.end = AnswerEnd::nothingPending}
            << int(PendingChangeChoice::close) << s.change_settled_meanwhile();
        QTest::newRow("refused: the question stays with why")
            << QStringLiteral("pendingChangeNotArrived")
            << AnswerOutcome{.end = AnswerEnd::refused, .finding = s.answer_reply_awaited()} << -1
            << s.answer_not_taken(s.answer_not_reached_kitchen(), s.answer_reply_awaited());
        // Differs from the row before in the button and the reason, and the message has to name
        // the title of the answer that was pressed.
        QTest::newRow("refused: in the words of the answer pressed")
            << QStringLiteral("pendingChangeArrived")
            << AnswerOutcome{.end = AnswerEnd::refused, .finding = s.answer_evidence_unread()} << -1
            << s.answer_not_taken(s.answer_reached_kitchen(), s.answer_evidence_unread());
    }
    void evidenceBeforeTheAnswer() {
        QFETCH(QString, pressed);
        QFETCH(AnswerOutcome, outcome);
        QFETCH(int, choice);
        QFETCH(QString, told);
        std::optional<PendingChangeChoice> chosen;
        auto run = [&]() -> QCoro::Task<> {
            // The server's own words above the question, as a back end gives them: the text runs over lines.
            auto asking = askPendingChange(m_app->navigator(), m_app->container(), question(), kServerWords,
                                           answerEndingIn(outcome));
            chosen = co_await std::move(asking);
        };
        auto task = run();
        QTRY_VERIFY(m_app->topDialog());
        m_app->click(pressed);
        // A refusal opens no other dialog: its reason appears in the status label of the question
        // itself.
        if (choice < 0) {
            const QLabel* status = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeStatus"));
            QTRY_COMPARE(status->text(), told);
            QVERIFY(m_app->inDialog<QAbstractButton>(QStringLiteral("pendingChangeCheckAgain"))->isEnabled());
            // The dialog grows for the reason: the question above it is neither cut nor covered.
            const QLabel* text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"));
            // heightForWidth() is the height the wrapped text needs at its present width; a label
            // given less would cut its last lines. The layout may settle later, hence the wait.
            QTRY_VERIFY(status->height() >= status->heightForWidth(status->width()) &&
                        text->height() >= text->heightForWidth(text->width()));
            // QRect::bottom() is the last row inside the rectangle, so strictly less means no
            // shared row: a text ending at row 99 fits above a status starting at row 100.
            QVERIFY(text->geometry().bottom() < status->geometry().top());
            QVERIFY(!chosen);
            // The question is still open, so it is closed by hand to let the coroutine finish
            // before its locals go.
            m_app->click(QStringLiteral("pendingChangeClose"));
            QTRY_COMPARE(chosen, std::optional(PendingChangeChoice::close));
            return;
        }
        if (!told.isEmpty()) {
            // The message is a dialog of its own, recognised by an object name other than that of
            // the question.
            QTRY_VERIFY(m_app->topDialog() &&
                        m_app->topDialog()->objectName() != QStringLiteral("pendingChangeDialog"));
            QStringList texts;
            for (const QLabel* label : m_app->topDialog()->findChildren<QLabel*>())
                texts << label->text();
            // contains() on a string list compares whole entries, so one label must hold exactly
            // the expected text.
            QVERIFY2(texts.contains(told), qPrintable(texts.join(QLatin1Char('|'))));
            // The choice is held back until the message has been acknowledged, here with Enter.
            QVERIFY(!chosen);
            QTest::keyClick(m_app->topDialog(), Qt::Key_Return);
        }
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(int(*chosen), choice);
    }

    // An answer the last read rules out is not offered: "not paid" for a bill whose order left the open orders.
    void anAnswerTheLastReadRulesOutIsNotOffered() {
        PendingChangeQuestion ruledOut = question();
        // absentRuledOut removes the "not arrived" control altogether: findChild() has to return
        // null, not a disabled button. "Arrived" stays, and the finding's text appears in the
        // question so that the user can see what the last check found.
        ruledOut.finding = {.text = S::current().finding_order_not_listed(), .absentRuledOut = true};
        auto* dialog = new PendingChangeDialog(ruledOut, QString(), m_app->container(), answerNeedingTheCode(),
                                               std::make_shared<PendingAnswerEnd>());
        auto shown = openAppDialog(m_app->navigator(), dialog);
        QTRY_VERIFY(m_app->topDialog());
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("pendingChangeNotArrived")));
        QVERIFY(dialog->findChild<QAbstractButton*>(QStringLiteral("pendingChangeArrived")));
        const QString text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"))->text();
        QVERIFY2(text.contains(S::current().last_check_found(S::current().finding_order_not_listed())),
                 qPrintable(text));
        dialog->reject();
    }
};

ZANTHOR_GUI_TEST(TestPendingChangeDialog)
#include "tst_pending_change_dialog.moc"
