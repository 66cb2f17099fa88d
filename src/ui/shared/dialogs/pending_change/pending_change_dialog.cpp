/*
 * Asks what became of a change whose arrival is unknown, and runs the person's answer through a
 * callback that may overrule it. The dialog stays open while runAnswer awaits the callback; it
 * closes with a code for a settled change, or shows why the answer was not taken and lets the
 * person try again. askPendingChange opens the dialog, turns its code into a PendingChangeChoice
 * and first explains any result that differs from the answer. The two share a PendingAnswerEnd,
 * which carries the details that a result code cannot.
 */
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/text/date_time_utils.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 150;

QString sinceText(const PendingChangeQuestion& question) {
    const QString time = DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), question.since);
    return S::current().pending_change_since(question.what, time);
}

// The detail without the general "still checking" line: the line under it says so for this change.
QString ownDetail(const QString& detail) {
    // If the general line is "Still checking." then "Still checking. No reply" becomes "No reply",
    // and the general line alone becomes empty. A detail that starts otherwise passes unchanged.
    const QString checking = S::current().request_still_checking();
    return detail.startsWith(checking) ? detail.mid(checking.size()).trimmed() : detail;
}

// Gives one to three lines: the detail if anything is left of it, the change with its time, which
// is always there, and the last check's finding if it has text.
QString questionBody(const PendingChangeQuestion& question, const QString& detail) {
    QStringList lines;
    if (const QString own = ownDetail(detail); !own.isEmpty())
        lines << own;
    lines << sinceText(question);
    if (!question.finding.text.isEmpty())
        lines << S::current().last_check_found(question.finding.text);
    return lines.join(QLatin1Char('\n'));
}

// What the person is told once the engine settled the change otherwise than they answered; none when it agrees.
std::optional<QString> contradiction(const PendingAnswerEnd& end) {
    // Pressing "arrived" when the outcome is foundAbsent gives the absent text, and the opposite
    // mismatch gives the arrived text. A written answer, or a finding that matches the button
    // pressed, gives none.
    const S& s = S::current();
    if (end.outcome.end == AnswerEnd::foundArrived && !end.answeredArrived)
        return s.answer_found_arrived(end.outcome.finding);
    if (end.outcome.end == AnswerEnd::foundAbsent && end.answeredArrived)
        return s.answer_found_absent(end.outcome.finding);
    return std::nullopt;
}

} // namespace

// answer is kept as a member because the person can answer more than once, for instance after a
// refusal. The titles are stored with "not arrived" at index 0 and "arrived" at index 1, the order
// in which runAnswer looks them up.
PendingChangeDialog::PendingChangeDialog(const PendingChangeQuestion& question, const QString& detail,
                                         ProviderContainer& ref, PendingAnswer answer,
                                         std::shared_ptr<PendingAnswerEnd> end, QWidget* parent)
    : AppDialog(parent), m_ref(ref), m_answer(std::move(answer)),
      m_end(std::move(end)), m_answerTitles{question.notArrivedTitle, question.arrivedTitle} {
    setObjectName(QStringLiteral("pendingChangeDialog"));
    setBackClosable(true);
    // The reason an answer was not taken shows under the question: the dialog grows for it.
    setFitsContent(true);
    const S& s = S::current();
    auto* frame = addCard(dialog_width::wide);
    QVBoxLayout* column = frame->column();
    auto* title =
        dialogText(s.pending_change_title(), styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).css(), frame);
    title->setObjectName(QStringLiteral("pendingChangeTitle"));
    // The title keeps its one line; room the card has to spare goes below the text, not above it.
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(title);
    column->addSpacing(12);
    auto* text = dialogText(questionBody(question, detail), styleConfig().textRegular.css(), frame);
    text->setObjectName(QStringLiteral("pendingChangeText"));
    column->addWidget(scrollingDialogText(text, columnWidth(), frame), 1);
    m_status = dialogText({}, styleConfig().textSemiBold.css(), frame);
    m_status->setObjectName(QStringLiteral("pendingChangeStatus"));
    // Hidden until an answer runs, so the empty line takes no room in the card.
    m_status->hide();
    column->addWidget(m_status);
    column->addSpacing(20);

    auto* checkAgain = new ButtonSimpleWidget({.onTap = [this] { done(kCheckAgainCode); },
                                               .text = s.check_again(),
                                               .background = CustomStyle::bgButtonMain,
                                               .textColor = CustomStyle::tcButtonMain,
                                               .minimumWidth = kButtonWidth},
                                              frame);
    checkAgain->setObjectName(QStringLiteral("pendingChangeCheckAgain"));
    auto* close = new ButtonCancelWidget({.onTap = [this] { reject(); }, .text = s.close()}, frame);
    close->setObjectName(QStringLiteral("pendingChangeClose"));
    close->setMinimumButtonWidth(kButtonWidth);
    // The answer buttons don't close the dialog themselves: runAnswer does, once the outcome is
    // known.
    auto* arrived = new ButtonCancelWidget({.onTap = [this] { startDetached(runAnswer(true)); },
                                            .text = question.arrivedTitle,
                                            .background = CustomStyle::mainColor},
                                           frame);
    arrived->setObjectName(QStringLiteral("pendingChangeArrived"));
    arrived->setMinimumButtonWidth(kButtonWidth);
    // Every button that setAnswering must disable belongs in this list, including the optional one
    // added below.
    m_buttons = {checkAgain, arrived, close};
    QList<QWidget*> answers{arrived};
    setTabOrder(checkAgain, arrived);
    // An answer the last read rules out is not offered.
    if (!question.finding.absentRuledOut) {
        auto* notArrived = new ButtonCancelWidget({.onTap = [this] { startDetached(runAnswer(false)); },
                                                   .text = question.notArrivedTitle,
                                                   .background = CustomStyle::mainColor},
                                                  frame);
        notArrived->setObjectName(QStringLiteral("pendingChangeNotArrived"));
        notArrived->setMinimumButtonWidth(kButtonWidth);
        m_buttons << notArrived;
        answers << notArrived;
        // Focus goes from check again to the answers and then to close, although close stands
        // beside check again in the upper row.
        setTabOrder(arrived, notArrived);
        setTabOrder(notArrived, close);
    } else {
        setTabOrder(arrived, close);
    }
    setEnterButton(checkAgain);
    column->addLayout(spreadEvenly({checkAgain, close}, 16));
    column->addSpacing(12);
    column->addLayout(spreadEvenly(answers, 16));
}

// Locks the dialog while an answer runs, so that neither a second answer nor the back action can
// cut in. Unlocking leaves the status line as it is; runAnswer then replaces its text, hides it or
// closes the dialog.
void PendingChangeDialog::setAnswering(bool answering) {
    for (QWidget* button : m_buttons)
        button->setEnabled(!answering);
    setBackClosable(!answering);
    if (answering) {
        m_status->setText(S::current().checking_with_server());
        m_status->show();
    }
}

QCoro::Task<> PendingChangeDialog::runAnswer(bool arrived) {
    // The dialog can still be destroyed during the wait, for example with its window, so members
    // are used after it only once self has been checked.
    const QPointer<PendingChangeDialog> self(this);
    setAnswering(true);
    ProviderContainer* ref = &m_ref;
    // Passed to the answer callback, which can call it when it needs the code confirmed. It yields
    // true only if the code dialog reported success; closing that dialog, or losing this one,
    // yields false.
    const ConfirmAnswer confirm = [self, ref]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // Capturing this local by reference works because the coroutine's frame keeps it alive
        // until the code dialog has closed.
        bool confirmed = false;
        auto confirming = showConfirmCodeDialog(self, *ref, [&confirmed] { confirmed = true; }, {.isRequired = true});
        co_await std::move(confirming);
        co_return confirmed;
    };
    // Calling a copy keeps the function alive through the wait even if the dialog and its m_answer
    // are gone.
    const PendingAnswer answer = m_answer;
    AnswerOutcome outcome;
    std::optional<QString> unwritten;
    try {
        auto answering = answer(arrived, confirm);
        outcome = co_await std::move(answering);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The answer for a pending change was not written"), std::current_exception());
        // The text is carried out of the handler, since the dialog may be touched only after the
        // self check below.
        unwritten = exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    setAnswering(false);
    // A failed answer keeps the dialog open with the reason shown and the buttons enabled again.
    // m_end is not written, as there is no outcome to report.
    if (unwritten) {
        m_status->setText(*unwritten);
        co_return;
    }
    *m_end = PendingAnswerEnd{.outcome = outcome, .answeredArrived = arrived};
    // The close code follows what was found, not what was pressed: "arrived" answered with
    // foundAbsent closes with kNotArrivedCode. Only a written answer takes its code from the
    // button.
    switch (outcome.end) {
    case AnswerEnd::written:
        done(arrived ? kArrivedCode : kNotArrivedCode);
        co_return;
    case AnswerEnd::foundArrived:
        done(kArrivedCode);
        co_return;
    case AnswerEnd::foundAbsent:
        done(kNotArrivedCode);
        co_return;
    case AnswerEnd::nothingPending:
        done(kSettledMeanwhileCode);
        co_return;
    case AnswerEnd::refused:
        // In the words of the button pressed.
        m_status->setText(S::current().answer_not_taken(m_answerTitles[arrived ? 1 : 0], outcome.finding));
        co_return;
    // The person backed out, so the checking line goes and the question stands as before.
    case AnswerEnd::cancelled:
        m_status->hide();
        co_return;
    }
}

QCoro::Task<PendingChangeChoice> askPendingChange(QWidget* context, ProviderContainer& ref,
                                                  PendingChangeQuestion question, QString detail,
                                                  PendingAnswer answer) {
    // The context's widget may be destroyed while the dialog is open, so it is watched for use
    // after the wait.
    const QPointer<QWidget> guard(context);
    const auto end = std::make_shared<PendingAnswerEnd>();
    auto opening =
        openAppDialog(Navigator::of(context), new PendingChangeDialog(question, detail, ref, std::move(answer), end));
    const std::optional<QVariant> result = co_await std::move(opening);
    // Without a result there is no answer to pass on, and the caller gets close.
    if (!result)
        co_return PendingChangeChoice::close;
    const int code = result->toInt();
    // Returns before contradiction is consulted: end may still hold an earlier refused or
    // cancelled attempt, which has no bearing on a new check.
    if (code == PendingChangeDialog::kCheckAgainCode)
        co_return PendingChangeChoice::checkAgain;
    std::optional<QString> told = contradiction(*end);
    // Nothing was left pending, so the person's answer can't be contradicted; this text is told
    // instead.
    if (code == PendingChangeDialog::kSettledMeanwhileCode)
        told = S::current().change_settled_meanwhile();
    // If the context is gone the explanation is skipped, but the choice below is still returned.
    if (told && guard) {
        auto telling = showMessageDialog(guard, *told);
        co_await std::move(telling);
    }
    // A change settled in the meantime is reported as close, because neither arrived nor
    // notArrived was established here.
    if (code == PendingChangeDialog::kSettledMeanwhileCode)
        co_return PendingChangeChoice::close;
    co_return code == PendingChangeDialog::kArrivedCode ? PendingChangeChoice::arrived
                                                        : PendingChangeChoice::notArrived;
}
