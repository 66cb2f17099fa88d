/*
 * Checks that awaitDialogResult shows a dialog without blocking and resumes its caller with the
 * result code, whichever way the dialog ends. A detached coroutine writes the code into a local
 * optional that stays unset while the dialog is open; the test then acts on the dialog and waits
 * for the value.
 */
#include "base/async/start_detached.h"
#include "support/test_registry.h"
#include "ui/kit/dialog_result.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

namespace {

// Writes through the result pointer when the dialog ends, so the caller's optional must live until
// then.
QCoro::Task<> recordResult(QDialog* dialog, std::optional<int>* result) {
    auto finishing = awaitDialogResult(dialog);
    *result = co_await std::move(finishing);
}

} // namespace

using DialogAction = std::function<void(QDialog*)>;
// Lets QTest store the action in a data column and fetch it back.
Q_DECLARE_METATYPE(DialogAction)

class DialogResultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resultOfTheDialog_data() {
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<bool>("deleteOnClose");
        QTest::addColumn<int>("expected");
        QTest::newRow("accept") << DialogAction(&QDialog::accept) << false << int(QDialog::Accepted);
        QTest::newRow("reject") << DialogAction(&QDialog::reject) << false << int(QDialog::Rejected);
        // 5 is neither Accepted nor Rejected, so it shows that the code is passed on unchanged.
        QTest::newRow("done with a code") << DialogAction([](QDialog* dialog) { dialog->done(5); }) << false << 5;
        QTest::newRow("escape key") << DialogAction([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
                                    << false << int(QDialog::Rejected);
        QTest::newRow("accept, deleted on close") << DialogAction(&QDialog::accept) << true << int(QDialog::Accepted);
    }
    void resultOfTheDialog() {
        QFETCH(DialogAction, action);
        QFETCH(bool, deleteOnClose);
        QFETCH(int, expected);
        // The pointer turns null when the dialog deletes itself, so the delete at the end frees it
        // in the other rows and does nothing in that one.
        QPointer<QDialog> dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
        std::optional<int> result;
        startDetached(recordResult(dialog, &result));

        // Opened without a nested event loop: we are back here while it is showing.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(!result);

        action(dialog);
        QTRY_COMPARE(result, std::optional<int>(expected));
        if (deleteOnClose)
            QTRY_VERIFY(dialog.isNull());
        delete dialog;
    }

    void destroyedDialogCountsAsRejected() {
        auto* dialog = new QDialog;
        std::optional<int> result;
        startDetached(recordResult(dialog, &result));
        QVERIFY(dialog->isVisible());
        // Nothing has accepted or rejected the dialog, yet the waiting coroutine must still
        // resume.
        delete dialog;
        QTRY_COMPARE(result, std::optional<int>(QDialog::Rejected));
    }
};

ZANTHOR_GUI_TEST(DialogResultTest)
#include "tst_dialog_result.moc"
