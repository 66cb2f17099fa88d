#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include <QAbstractButton>
#include <QLabel>

// The question for a change whose outcome is not known: it names the change, Enter checks again, Escape closes,
// and an answer counts only with the waiter code.
class TestPendingChangeDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<zanthor::test::WindowFixture> m_app;

    PendingChangeQuestion question() const {
        const S& s = S::current();
        return {.what = s.pending_kitchen_send() + QStringLiteral(" · Bàn 5"),
                .since = DateTime::local(2026, 12, 17, 19, 42),
                .arrivedTitle = s.answer_reached_kitchen(),
                .notArrivedTitle = s.answer_not_reached_kitchen()};
    }

private slots:
    void init() {
        m_app = std::make_unique<zanthor::test::WindowFixture>(zanthor::test::vietnameseDeviceOverrides());
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }
    void cleanup() { m_app.reset(); }

    void eachWayOutEndsIt_data() {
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
        auto run = [&]() -> QCoro::Task<> {
            auto asking = askPendingChange(m_app->navigator(), m_app->container(), question(),
                                           S::current().request_still_checking());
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
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(int(*chosen), choice);
    }

    // The general "still checking" line is left out: the line naming the change says it, under the server's words.
    void theServersWordsStandAboveTheChange() {
        const S& s = S::current();
        auto* dialog = new PendingChangeDialog(question(), s.request_still_checking() + QLatin1Char('\n') +
                                                               s.server_said(QStringLiteral("Máy chủ bận")));
        auto shown = openAppDialog(m_app->navigator(), dialog);
        QTRY_VERIFY(m_app->topDialog());
        const QString text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"))->text();
        QVERIFY2(text.startsWith(s.server_said(QStringLiteral("Máy chủ bận")) + QLatin1Char('\n')), qPrintable(text));
        QVERIFY2(!text.contains(s.request_still_checking()), qPrintable(text));
        dialog->reject();
    }

    // "It reached the kitchen" asks for the waiter code first; leaving that dialog answers nothing.
    void anAnswerNeedsTheWaiterCode() {
        std::optional<PendingChangeChoice> chosen;
        auto run = [&]() -> QCoro::Task<> {
            auto asking = askPendingChange(m_app->navigator(), m_app->container(), question(), QString());
            chosen = co_await std::move(asking);
        };
        auto task = run();
        QTRY_VERIFY(m_app->topDialog());
        m_app->saveShot(QStringLiteral("dialog_pending_change"));
        m_app->click(QStringLiteral("pendingChangeArrived"));
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("confirmCodeDialog"));
        QVERIFY(!chosen);
        m_app->click(QStringLiteral("confirmCodeCancel"));
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, PendingChangeChoice::close);
    }
};

ZANTHOR_GUI_TEST(TestPendingChangeDialog)
#include "tst_pending_change_dialog.moc"
