#pragma once

#include "base/async/worker_threads.h"
#include "base/records/record.h"
#include "base/records/record_text_reader.h"
#include "core/network/app_exception.h"
#include "core/network/rest_client.h"
#include "core/network/rest_reply.h"
#include "models/error_log_model.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// The frame of every repository method. The error record is filled before the request; the reply goes into
// it as [status, text], with the request when the method names one; a status other than 200 fails; any
// failure completes the record with its text and time, is reported through the client without waiting and is
// thrown on as AppException, whose outcome the frame sets from what its last request came to (see outcomeOf);
// an unknown one carries the late reply of that request, when the client still listens for it.
// A method is a few lines on top of it:
//
//     return RepositoryFrame::getRecord<CategoryResponse>(
//         m_client, {.action = AppLogAction::getCategory, .modelInterface = CategoryResponse::getModelInterface()},
//         QUrl(ApiConfig::waiterRestaurantCategory));
class RepositoryFrame {
public:
    RepositoryFrame(std::shared_ptr<RestClient> client, ErrorLogModel record)
        : m_client(std::move(client)), m_record(std::move(record)) {}

    ErrorLogModel& record() {
        completeResponse();
        return m_record;
    }
    // The client the frame sends through and reports to.
    const RestClient& client() const { return *m_client; }
    const ErrorLogModel& record() const {
        completeResponse();
        return m_record;
    }

    // Requests through the frame's client; an endpoint is given as its path. The record takes the address first (unless
    // the method set its own) and, once the reply is in, the reply and the given request.
    QCoro::Task<RestReply> get(QUrl url, JsonValue request = {});
    QCoro::Task<RestReply> post(QUrl url, QString body, JsonValue request = {});
    QCoro::Task<RestReply> put(QUrl url, QString body, JsonValue request = {});

    // Completes the record with the failure's text and the local time, and reports it without waiting.
    void report(const QString& errorMessage);

    // The failure as thrown on: an AppException unchanged, anything else as an AppException of its text; a
    // connection failure keeps its outcome.
    static AppException toAppException(const std::exception_ptr& failure);
    // How the failure left the back end, given the frame's last request: a failure of the connection says it
    // itself; a 5xx or the time limit after a request that changes data, or a reply to it that cannot be read,
    // is unknown; a failure before any reply came without a connection failure sent nothing.
    CallOutcome outcomeOf(const std::exception_ptr& failure) const;
    // The late reply of the frame's last request, when the client still listens for one.
    std::shared_ptr<LateReply> lateReply() const { return m_reply ? m_reply->lateReply : nullptr; }
    // The text form of a failure.
    static QString failureText(const std::exception_ptr& failure);
    // A status other than 200 fails with AppException::fromHttpResponse.
    static void expectOk(const RestReply& reply);
    // The reply text as JSON; a text that is no JSON fails.
    static Json readJson(const RestReply& reply);
    // The reply read as a T straight from its text, without the parsed tree: what recordFromJson<T>(readJson(reply))
    // reads, and the same failures.
    template <RecordType T>
    static T readRecord(const RestReply& reply) {
        return recordFromJsonText<T>(jsonText(reply));
    }
    // The reply text in UTF-8, as readJson parses it: the body itself when it is read as UTF-8 and is valid.
    static QByteArray jsonText(const RestReply& reply);

    // Runs body(frame) in a frame over the record; the body's failures are reported and thrown on.
    template <typename Body>
    static std::invoke_result_t<Body, RepositoryFrame&> run(std::shared_ptr<RestClient> client, ErrorLogModel record,
                                                            Body body);

    // GET, status test, the reply read as T.
    template <RecordType T>
    static QCoro::Task<T> getRecord(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url);
    // The same, the reply read on a worker thread: for replies as large as the whole menu, whose reading would
    // hold up the UI thread.
    template <RecordType T>
    static QCoro::Task<T> getLargeRecord(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url);
    // POST of a JSON text, status test, the reply read as T; the request is recorded with the reply.
    template <RecordType T>
    static QCoro::Task<T> postRecord(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url, QString body,
                                     JsonValue request = {});

private:
    void noteAddress(const QUrl& url);
    void recordReply(const RestReply& reply, JsonValue request);
    // Puts the last reply into the record as [status, text]. The text of a large reply costs a decoding on the UI
    // thread, so it is made only when the record is read or reported, never on a success nobody reads it after.
    void completeResponse() const;
    void noteRequest(bool changesData);

    std::shared_ptr<RestClient> m_client;
    mutable ErrorLogModel m_record;
    mutable bool m_responsePending = false;
    // The last request: whether it changes data, and its reply once one came.
    bool m_changesData = false;
    std::optional<RestReply> m_reply;
};

template <typename Body>
std::invoke_result_t<Body, RepositoryFrame&> RepositoryFrame::run(std::shared_ptr<RestClient> client,
                                                                  ErrorLogModel record, Body body) {
    RepositoryFrame frame(std::move(client), std::move(record));
    std::exception_ptr failure;
    try {
        auto running = body(frame);
        co_return co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    frame.report(failureText(failure));
    AppException thrown = toAppException(failure);
    thrown.outcome = frame.outcomeOf(failure);
    if (thrown.outcomeUnknown() && !thrown.lateReply)
        thrown.lateReply = frame.lateReply();
    throw thrown;
}

template <RecordType T>
QCoro::Task<T> RepositoryFrame::getRecord(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url) {
    return run(std::move(client), std::move(record), [url](RepositoryFrame& frame) -> QCoro::Task<T> {
        auto fetching = frame.get(url);
        const RestReply reply = co_await std::move(fetching);
        expectOk(reply);
        co_return readRecord<T>(reply);
    });
}

template <RecordType T>
QCoro::Task<T> RepositoryFrame::getLargeRecord(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url) {
    return run(std::move(client), std::move(record), [url](RepositoryFrame& frame) -> QCoro::Task<T> {
        auto fetching = frame.get(url);
        const RestReply reply = co_await std::move(fetching);
        expectOk(reply);
        QFuture<T> reading = runOnWorker(globalPoolWorker(), [reply] { return readRecord<T>(reply); });
        co_return co_await reading;
    });
}

template <RecordType T>
QCoro::Task<T> RepositoryFrame::postRecord(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url,
                                           QString body, JsonValue request) {
    return run(std::move(client), std::move(record), [url, body, request](RepositoryFrame& frame) -> QCoro::Task<T> {
        auto posting = frame.post(url, body, request);
        const RestReply reply = co_await std::move(posting);
        expectOk(reply);
        co_return readRecord<T>(reply);
    });
}
