/*
 * Sends the requests of repository methods and keeps the error record and the outcome in step with
 * them. Each request notes its address and whether it changes data, waits for the client, then
 * stores the reply. The reply's text is decoded into the record only when the record is read or
 * reported. When a call fails, the stored reply and the change flag decide whether the back end
 * refused it, never got it or may have carried it out.
 */
#include "core/network/repository_frame.h"

#include "base/async/clock.h"
#include "base/async/exception_text.h"
#include "core/network/network_exception.h"
#include "core/network/rest_client.h"

QCoro::Task<RestReply> RepositoryFrame::get(QUrl url, JsonValue request) {
    noteAddress(url);
    noteRequest(false);
    auto fetching = m_client->get(url);
    RestReply reply = co_await std::move(fetching);
    recordReply(reply, std::move(request));
    co_return reply;
}

QCoro::Task<RestReply> RepositoryFrame::post(QUrl url, QString body, JsonValue request) {
    noteAddress(url);
    noteRequest(true);
    auto posting = m_client->post(url, body);
    RestReply reply = co_await std::move(posting);
    recordReply(reply, std::move(request));
    co_return reply;
}

QCoro::Task<RestReply> RepositoryFrame::put(QUrl url, QString body, JsonValue request) {
    noteAddress(url);
    noteRequest(true);
    auto putting = m_client->put(url, body);
    RestReply reply = co_await std::move(putting);
    recordReply(reply, std::move(request));
    co_return reply;
}

void RepositoryFrame::report(const QString& errorMessage) {
    // Comes first, so that the reported record holds the last status and text. The time set below
    // is that of the report, not of the request.
    completeResponse();
    m_record.errorMessage = errorMessage;
    m_record.createAt = Clock::system()->now().toLocal();
    m_client->report(m_record);
}

AppException RepositoryFrame::toAppException(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        // Caught before the general case, so its message and outcome survive unchanged.
        return exception;
    } catch (const NetworkException& exception) {
        AppException thrown(failureText(failure));
        thrown.outcome = exception.outcome();
        return thrown;
    } catch (...) {
        return AppException(failureText(failure));
    }
}

QString RepositoryFrame::failureText(const std::exception_ptr& failure) {
    return exceptionText(failure);
}

void RepositoryFrame::expectOk(const RestReply& reply) {
    // Other success codes fail too: a 204 throws just as a 404 does, and so does a redirect, which
    // the client does not follow.
    if (reply.statusCode != 200)
        throw AppException::fromHttpResponse(reply);
}

Json RepositoryFrame::readJson(const RestReply& reply) {
    return parseJson(reply.text());
}

QByteArray RepositoryFrame::jsonText(const RestReply& reply) {
    // A byte-order mark is dropped by the decoding; text() and back gives the body itself otherwise.
    const bool startsWithMark = reply.body.startsWith("\xEF\xBB\xBF");
    if (!startsWithMark && decodesAsUtf8(reply.header("Content-Type")) && reply.body.isValidUtf8())
        return reply.body;
    // Any other body is decoded by text() and encoded again, so the record reader gets UTF-8 in
    // every case.
    return reply.text().toUtf8();
}

CallOutcome RepositoryFrame::outcomeOf(const std::exception_ptr& failure) const {
    // A server error says nothing of what became of a change, even one that names its reason.
    const bool noAnswer = m_reply && (m_reply->timedOut || m_reply->statusCode >= 500);
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException& exception) {
        return exception.outcome();
    } catch (const AppException& exception) {
        // A refused POST answered with 503, or cut off by the time limit, becomes unknown, since
        // the change may have been made. After a GET, or with a 404, it stays refused.
        if (exception.outcome == CallOutcome::refused && m_changesData && noAnswer)
            return CallOutcome::unknown;
        return exception.outcome;
    } catch (...) {
        // A reply that cannot be read says nothing of what the back end did with a change.
        if (!m_reply)
            return CallOutcome::notSent;
        return m_changesData ? CallOutcome::unknown : CallOutcome::refused;
    }
}

void RepositoryFrame::noteRequest(bool changesData) {
    // The record keeps the former reply until a new one comes.
    completeResponse();
    m_changesData = changesData;
    // Cleared only after completeResponse(), which needs the former reply. Were it kept, a failure
    // of the new request would be judged by the old status.
    m_reply.reset();
}

void RepositoryFrame::noteAddress(const QUrl& url) {
    // The first address stays: one set by the method, or that of the frame's first request, is not
    // replaced by later ones.
    if (!m_record.api)
        m_record.api = m_client->resolve(url).toString();
}

void RepositoryFrame::recordReply(const RestReply& reply, JsonValue request) {
    m_reply = reply;
    // A null request leaves whatever the record already held.
    if (!request.isNull())
        m_record.request = std::move(request);
    m_responsePending = true;
}

void RepositoryFrame::completeResponse() const {
    if (!m_responsePending || !m_reply)
        return;
    // Cleared so that the reply is written once; a response the method sets afterwards is then not
    // overwritten by the next read or report.
    m_responsePending = false;
    m_record.response = Json::array({m_reply->statusCode, m_reply->text().toStdString()});
}
