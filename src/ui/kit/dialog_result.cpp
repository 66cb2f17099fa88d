/*
 * Lets a coroutine open a dialog and wait for its result code. The wait ends when the dialog
 * finishes or is destroyed, whichever comes first.
 */
#include "ui/kit/dialog_result.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <array>
#include <coroutine>

namespace {

class DialogFinished {
public:
    explicit DialogFinished(QDialog* dialog) : m_dialog(dialog) {}

    // With no dialog there is nothing to wait for: the coroutine goes on at once and gets
    // Rejected.
    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting) {
        m_connections = {
            QObject::connect(m_dialog, &QDialog::finished,
                             [this, awaiting](int result) {
                                 m_result = result;
                                 resumeLater(awaiting);
                             }),
            QObject::connect(m_dialog, &QObject::destroyed, [this, awaiting] { resumeLater(awaiting); }),
        };
        // Opened only after both connections are in place, so an early finish is not missed.
        m_dialog->open();
    }

    int await_resume() const noexcept { return m_result; }

private:
    // Resumes from the event loop, not from inside the dialog's own done() or destructor.
    void resumeLater(std::coroutine_handle<> awaiting) {
        // Both connections go, because a finished dialog is often destroyed soon after and a
        // coroutine must not be resumed twice.
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    }

    QPointer<QDialog> m_dialog;
    // Stays Rejected when the dialog is destroyed without finishing.
    int m_result = QDialog::Rejected;
    std::array<QMetaObject::Connection, 2> m_connections;
};

} // namespace

QCoro::Task<int> awaitDialogResult(QDialog* dialog) {
    DialogFinished finishing(dialog);
    co_return co_await finishing;
}
