/*
 * Keeps in memory what is known of changes whose outcome was unclear, and turns the end of a
 * change into text or an exception. Late failures and read-back findings sit in two maps whose
 * keys start with the pending-change scope at the time of the call, so storing, looking up and
 * forgetting must run under the same scope. Nothing here is written to the device.
 */
#include "core/changes/change_engine.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"

#include <QHash>

namespace {

// The closing "@" marks where the subject ends: as a prefix, subject 1 gives ".1@", which does not
// match the keys of subject 12.
QString subjectKey(const QString& kind, const QString& subject) {
    return pendingChangeScope() + QLatin1Char('/') + kind + QLatin1Char('.') + subject + QLatin1Char('@');
}

// The send time keeps two sends of one subject apart, so a lookup needs the exact sentAt that was
// recorded.
QString lateKey(const QString& kind, const QString& subject, const DateTime& sentAt) {
    return subjectKey(kind, subject) + QString::number(sentAt.microsecondsSinceEpoch());
}

// The failures of unknown sends whose late reply may still come, until it has come or its bound has passed.
QHash<QString, std::exception_ptr>& lateFailures() {
    static QHash<QString, std::exception_ptr> failures;
    return failures;
}

// What the last read-back of each subject found.
QHash<QString, ChangeFinding>& findings() {
    static QHash<QString, ChangeFinding> found;
    return found;
}

} // namespace

void rememberFinding(const QString& kind, const QString& subject, ChangeFinding finding) {
    // What ruled absence out stays until a new intention: orders closed since do not make the change absent.
    const QString key = subjectKey(kind, subject);
    if (findings().value(key).absentRuledOut && !finding.absentRuledOut)
        return;
    findings().insert(key, std::move(finding));
}

ChangeFinding lastFindingOf(const QString& kind, const QString& subject) {
    // Without a stored finding this gives the default: empty text and absence not ruled out.
    return findings().value(subjectKey(kind, subject));
}

std::exception_ptr scopeLeftFailure() {
    AppException failure;
    failure.messageError = S::current().change_scope_left();
    failure.outcome = CallOutcome::notSent;
    return std::make_exception_ptr(failure);
}

QString replyAwaitedText() {
    return S::current().answer_reply_awaited();
}

QString evidenceUnreadText() {
    return S::current().answer_evidence_unread();
}

void rememberLateFailure(const QString& kind, const QString& subject, const DateTime& sentAt,
                         const std::exception_ptr& failure) {
    QHash<QString, std::exception_ptr>& failures = lateFailures();
    // Each call first clears the entries of every subject that can bring no more news, which keeps
    // the map from growing.
    failures.removeIf([](const auto& entry) {
        const std::shared_ptr<LateReply> late = lateReplyOf(entry.value());
        return !late || late->state() == LateReply::State::ended;
    });
    // A failure without a late reply is not stored, so a later lookup returns a null pointer.
    if (const std::shared_ptr<LateReply> late = lateReplyOf(failure); late && late->state() != LateReply::State::ended)
        failures.insert(lateKey(kind, subject, sentAt), failure);
}

std::exception_ptr lateFailureOf(const QString& kind, const QString& subject, const DateTime& sentAt) {
    return lateFailures().value(lateKey(kind, subject, sentAt));
}

void forgetLateFailures(const QString& kind, const QString& subject) {
    const QString prefix = subjectKey(kind, subject);
    // Failures are removed by prefix, one for each send, while the finding is stored under the
    // prefix itself.
    lateFailures().removeIf([&prefix](const auto& entry) { return entry.key().startsWith(prefix); });
    findings().remove(prefix);
}

void logChangeAnswer(const QString& kind, const QString& subject, bool arrived) {
    // Logging an answer also drops the subject's late failures and finding, so read them before
    // this call.
    forgetLateFailures(kind, subject);
    qCInfo(lcCore).noquote() << QStringLiteral("The person answered that the pending %1 of %2 %3")
                                    .arg(kind, subject,
                                         arrived ? QStringLiteral("arrived") : QStringLiteral("did not arrive"));
}

QString changeEndText(ChangeEnd end, const std::exception_ptr& failure) {
    switch (end) {
    case ChangeEnd::arrived:
        return {};
    case ChangeEnd::refused:
        return exceptionText(failure);
    case ChangeEnd::notArrived:
        return withBackEndMessage(S::current().request_not_found(), failure);
    case ChangeEnd::unknown:
        break;
    }
    return withBackEndMessage(S::current().request_still_checking(), failure);
}

void throwChangeEnd(ChangeEnd end, const std::exception_ptr& failure, QString stillUnknownText) {
    // A refusal goes on as the original exception, with its type and fields intact.
    if (end == ChangeEnd::refused && failure)
        std::rethrow_exception(failure);
    AppException untold;
    untold.messageError = end == ChangeEnd::unknown && !stillUnknownText.isEmpty()
                              ? withBackEndMessage(stillUnknownText, failure)
                              : changeEndText(end, failure);
    untold.outcome = end == ChangeEnd::notArrived ? CallOutcome::notSent : CallOutcome::unknown;
    try {
        // Rethrowing is how the type behind an exception_ptr is reached; only an AppException has
        // a back-end message to copy, and other types are swallowed here so that the new exception
        // is still thrown below.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        untold.backEndMessage = exception.backEndMessage;
    } catch (...) {
    }
    throw untold;
}
