#pragma once

#include "base/records/date_time.h"
#include "core/changes/change_engine.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ProviderContainer;
class QLabel;
class ButtonCancelWidget;
class ButtonSimpleWidget;

// A change whose outcome the back end cannot tell yet, as the screen names it from its record: what it is, for which
// order, since when, what the last read found, and the person's two answers.
struct PendingChangeQuestion {
    QString what;
    std::optional<DateTime> since;
    QString arrivedTitle;
    QString notArrivedTitle;
    // What the last read of the back end found; an answer it rules out is not offered.
    ChangeFinding finding;
};

// What the person chose for a pending change, once it is settled by the answer or by what the engine found first.
enum class PendingChangeChoice {
    // Read the back end again.
    checkAgain,
    // It arrived (was carried out): answered with the waiter code, or found so before the answer was written.
    arrived,
    // It did not: answered with the waiter code, or proven absent before the answer was written.
    notArrived,
    // Nothing now: it stays pending.
    close,
};

// How an answer taken in the dialog ended, and what was answered.
struct PendingAnswerEnd {
    AnswerOutcome outcome;
    bool answeredArrived = false;
};

// Writes the person's answer (arrived or not) after the engine's own evidence, asking `confirm` for the waiter code
// where evidence cannot tell.
using PendingAnswer = std::function<QCoro::Task<AnswerOutcome>(bool arrived, ConfirmAnswer confirm)>;

// The question for a pending change: "Check again" (Enter), the two answers and Close (Escape). An answer is taken in
// the dialog: the engine reads first, an answer that evidence refuses is shown with why and the question stays.
class PendingChangeDialog : public AppDialog {
    Q_OBJECT
public:
    PendingChangeDialog(const PendingChangeQuestion& question, const QString& detail, ProviderContainer& ref,
                        PendingAnswer answer, std::shared_ptr<PendingAnswerEnd> end, QWidget* parent = nullptr);

    static constexpr int kCheckAgainCode = QDialog::Accepted;
    static constexpr int kArrivedCode = 2;
    static constexpr int kNotArrivedCode = 3;
    static constexpr int kSettledMeanwhileCode = 4;

private:
    QCoro::Task<> runAnswer(bool arrived);
    void setAnswering(bool answering);

    ProviderContainer& m_ref;
    PendingAnswer m_answer;
    std::shared_ptr<PendingAnswerEnd> m_end;
    // The words of the two answers: not arrived, arrived.
    std::array<QString, 2> m_answerTitles;
    QLabel* m_status = nullptr;
    QList<QWidget*> m_buttons;
};

// Asks what to do with the pending change, `detail` (why it is pending) above its name, and takes the answer through
// `answer`. Evidence that contradicts the answer is shown before the choice returns; a store that refuses the answer
// is shown and ends as Close.
QCoro::Task<PendingChangeChoice> askPendingChange(QWidget* context, ProviderContainer& ref,
                                                  PendingChangeQuestion question, QString detail, PendingAnswer answer);
