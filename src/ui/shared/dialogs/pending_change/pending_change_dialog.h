#pragma once

#include "base/records/date_time.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class ProviderContainer;

// A change whose outcome the back end cannot tell yet, as the screen names it: what it is, for which order, since
// when, and the person's two answers.
struct PendingChangeQuestion {
    QString what;
    std::optional<DateTime> since;
    QString arrivedTitle;
    QString notArrivedTitle;
};

// What the person chose for a pending change.
enum class PendingChangeChoice {
    // Read the back end again.
    checkAgain,
    // Confirmed with the waiter code: it arrived (was carried out).
    arrived,
    // Confirmed with the waiter code: it did not.
    notArrived,
    // Nothing now: it stays pending.
    close,
};

// The question for a pending change: "Check again" (Enter), the two answers and Close (Escape).
class PendingChangeDialog : public AppDialog {
    Q_OBJECT
public:
    PendingChangeDialog(const PendingChangeQuestion& question, const QString& detail, QWidget* parent = nullptr);

    static constexpr int kCheckAgainCode = QDialog::Accepted;
    static constexpr int kArrivedCode = 2;
    static constexpr int kNotArrivedCode = 3;
};

// Asks what to do with the pending change, `detail` (why it is pending) above its name. An answer counts only once
// the waiter code was accepted; a code dialog left with cancel is Close.
QCoro::Task<PendingChangeChoice> askPendingChange(QWidget* context, ProviderContainer& ref,
                                                  PendingChangeQuestion question, QString detail);
