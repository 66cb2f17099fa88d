/*
 * Opens the print retry dialog in a test window and checks which answer reaches the code that
 * awaits it. The tests make an ask function with printRetryDialog, start a coroutine that awaits
 * it, act on the dialog as a user would, and wait for the local variable the coroutine fills in.
 * init() builds a fresh window for every data row and cleanup() drops it, so no dialog carries
 * over. Passing printedTitle is what adds the second button and lets Escape end the question.
 */
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

// QVariant must know this enum before it can be a data column, since addColumn and QFETCH move
// values through the meta-type system.
Q_DECLARE_METATYPE(PrintRetryAnswer)

// The "try printing again" question on screen: one action that nothing else closes, or, for a ticket that may have
// printed, the waiter's word that it did, which Enter and a close from outside answer.
class TestPrintRetryDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<zanthor::test::WindowFixture> m_app;

private slots:
    void init() {
        m_app = std::make_unique<zanthor::test::WindowFixture>(zanthor::test::vietnameseDeviceOverrides());
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }
    void cleanup() { m_app.reset(); }

    void onlyItsActionAnswersIt_data() {
        QTest::addColumn<bool>("ownTitle");
        QTest::addColumn<QString>("shot");
        QTest::newRow("kitchen ticket") << true << QStringLiteral("dialog_print_retry_kitchen");
        QTest::newRow("cancellation ticket: the dialog's own title")
            << false << QStringLiteral("dialog_print_retry_cancel");
    }
    void onlyItsActionAnswersIt() {
        QFETCH(bool, ownTitle);
        QFETCH(QString, shot);
        const S& s = S::current();
        // An empty optional leaves the title to the dialog, which then shows confirm() instead of
        // attention().
        const std::optional<QString> title = ownTitle ? std::optional(s.attention()) : std::nullopt;
        const QString shownTitle = ownTitle ? s.attention() : s.confirm();
        const QString message = s.attention_processed_print() + "\n" + s.ex_problem() + ": in bill order lỗi";
        bool answered = false;
        const PrintRetryAsk ask = printRetryDialog(m_app->navigator());
        // The coroutine reaches its captures through this closure, so run and answered must both
        // outlive the suspended task; keep the lambda a named local.
        auto run = [&]() -> QCoro::Task<> {
            auto asking = ask({.title = title, .message = message, .actionTitle = s.try_printing_again()});
            co_await std::move(asking);
            answered = true;
        };
        // The task runs at once up to its first suspension, so the dialog is already open when the
        // checks below look for it.
        auto task = run();

        QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(), shownTitle);
        QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(), message);
        QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton"))->text(),
                 s.try_printing_again());
        // No printedTitle was passed, so there is no second answer to offer.
        QVERIFY(!m_app->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton")));
        m_app->saveShot(shot);

        // Neither attempt may close the dialog or resume the coroutine. The event loop is turned
        // once so that a queued close would show before the two checks.
        QTest::keyClick(m_app->topDialog(), Qt::Key_Escape);
        m_app->tapOutside();
        QCoreApplication::processEvents();
        QVERIFY(!answered);
        QVERIFY(m_app->topDialog());

        m_app->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(answered);
        QVERIFY(!m_app->topDialog());
    }

    // A ticket that may have printed also offers the waiter's word that it did; each button gives its answer.
    void aTicketThatMayHavePrintedOffersItPrinted_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<PrintRetryAnswer>("answer");
        QTest::newRow("print again") << QStringLiteral("confirmActionButton") << PrintRetryAnswer::printAgain;
        QTest::newRow("it printed") << QStringLiteral("confirmCancelButton") << PrintRetryAnswer::printed;
    }
    void aTicketThatMayHavePrintedOffersItPrinted() {
        QFETCH(QString, button);
        QFETCH(PrintRetryAnswer, answer);
        const S& s = S::current();
        // Stays empty until the coroutine resumes, which tells "no answer yet" apart from either
        // enum value.
        std::optional<PrintRetryAnswer> answered;
        const PrintRetryAsk ask = printRetryDialog(m_app->navigator());
        auto run = [&]() -> QCoro::Task<> {
            auto asking = ask({.title = s.attention(),
                               .message = s.ticket_may_have_printed(),
                               .actionTitle = s.try_printing_again(),
                               .printedTitle = s.ticket_it_printed()});
            answered = co_await std::move(asking);
        };
        auto task = run();
        // The waiter's word sits on the cancel button, which the single-action form leaves out.
        QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton"))->text(),
                 s.ticket_it_printed());
        m_app->click(button);
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, answer);
    }

    // Printing what may have printed takes its own button: Enter answers that it printed, and so does a question
    // closed from outside.
    void aTicketThatMayHavePrintedIsNotPrintedAgainByTheKeyboard_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << QStringLiteral("Enter");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        QTest::newRow("closed") << QStringLiteral("closed");
    }
    void aTicketThatMayHavePrintedIsNotPrintedAgainByTheKeyboard() {
        QFETCH(QString, how);
        const S& s = S::current();
        std::optional<PrintRetryAnswer> answered;
        const PrintRetryAsk ask = printRetryDialog(m_app->navigator());
        auto run = [&]() -> QCoro::Task<> {
            auto asking = ask({.title = s.attention(),
                               .message = s.ticket_may_have_printed(),
                               .actionTitle = s.try_printing_again(),
                               .printedTitle = s.ticket_it_printed()});
            answered = co_await std::move(asking);
        };
        auto task = run();
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->isVisible());
        // The "closed" row has no key: close() stands for code outside the dialog shutting it, and
        // must give the same answer.
        if (how == QLatin1String("Enter"))
            QTest::keyClick(m_app->topDialog(), Qt::Key_Return);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(m_app->topDialog(), Qt::Key_Escape);
        else
            m_app->topDialog()->close();
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, PrintRetryAnswer::printed);
        QTRY_VERIFY(!m_app->topDialog());
    }

    // The screen that started the send closes before the next attempt fails: the window asks.
    void theQuestionOutlivesTheScreenThatStartedIt() {
        // The screen is a child of the sheet, so deleting the sheet deletes it too.
        auto* sheet = new QDialog;
        auto* screen = new QWidget(sheet);
        // Turns null when the sheet is deleted, which shows that the screen is gone and not merely
        // hidden.
        const QPointer<QDialog> shown(sheet);
        startDetached(showModalBottomSheet(m_app->navigator(), sheet));
        QTRY_VERIFY(m_app->topDialog() == sheet);
        // Order matters: the ask is made while the screen lives but called after its deletion, so
        // by then it must not need that widget.
        const PrintRetryAsk ask = printRetryDialog(screen);
        m_app->navigator()->pop();
        QTRY_VERIFY(!shown);

        bool answered = false;
        auto run = [&]() -> QCoro::Task<> {
            auto asking =
                ask({.message = QStringLiteral("in bill order lỗi"), .actionTitle = S::current().try_printing_again()});
            co_await std::move(asking);
            answered = true;
        };
        auto task = run();
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("confirmActionDialog"));
        m_app->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(answered);
    }
};

// The generated moc source is included below because the Q_OBJECT class is defined in a .cpp and
// not in a header.
ZANTHOR_GUI_TEST(TestPrintRetryDialog)
#include "tst_print_retry_dialog.moc"
