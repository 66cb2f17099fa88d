#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <QtTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class QTcpSocket;

namespace zanthor::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;
// Fields of an "application/x-www-form-urlencoded" body, in order, decoded.
using FormFields = QList<QPair<QString, QString>>;

// One request as the fake back end received it.
struct RecordedRequest {
    QByteArray method;  // "GET", "POST", "PUT", ...
    QString path;       // without the query
    QUrlQuery query;    // exact values: query.queryItemValue(key, QUrl::FullyDecoded)
    QString rawQuery;   // the query text as it came, percent-encoded
    HeaderList headers; // in the order received, names as sent
    QByteArray body;
    QString rawPath; // the path as it came, percent-encoded

    // Value of the first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// What a route answers. An aggregate, so a one-off reply reads
// FakeReply{.status = 423, .body = "{}", .delayMs = 300}.
struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8"; // empty: no Content-Type header
    HeaderList headers;                                         // extra headers, sent after Content-Type
    int delayMs = 0;
    // Kept back until the test calls FakeBackend::releaseHeldReplies(): the state while a request runs can
    // then be seen on a machine of any speed.
    bool held = false;

    // A JSON reply from bytes, or from a fixture file when fileOrBytes is a relative path ending in ".json".
    static FakeReply json(const QByteArray& fileOrBytes, int status = 200);
};

// The fields of a form body; "+" reads as a blank.
FormFields formFields(const QByteArray& body);
// The value of the first field of that name; empty when absent.
QString formValue(const FormFields& fields, const QString& name);

// Folder of the test fixtures.
QString testDataDir();
// Bytes of a fixture file below testDataDir(); a missing file is a fatal error.
QByteArray fixture(const QString& relativePath);

// An in-process HTTP server on 127.0.0.1 and a free port that answers registered routes
// (method + exact path, the query is ignored) and records every request in order.
class FakeBackend : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    quint16 port() const { return port_; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // A later registration of the same method and path replaces the earlier one.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, const FakeReply& reply);
    void routeJson(const QByteArray& method, const QString& path, const QByteArray& fileOrBytes, int status = 200);

    // The chat service's Bot API: "sendMessage" of the bot with this token answers {"ok":true}.
    static QString telegramSendPath(const QString& botToken); // "/bot<token>/sendMessage"
    void routeTelegram(const QString& botToken);
    // The forms posted to that bot's "sendMessage", in order.
    QList<FormFields> telegramMessages(const QString& botToken) const;

    // Where the maker's web host serves its file of report topics.
    static QString topicFilePath() { return QStringLiteral("/api/zpos_topic_telegram.json"); }

    const QList<RecordedRequest>& requests() const { return requests_; }
    qsizetype requestCount() const { return requests_.size(); }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    std::optional<RecordedRequest> lastRequest(const QString& path) const;
    void clearRequests() { requests_.clear(); }
    // Sends every held reply now, in the order the requests came; a held reply whose client left is dropped.
    void releaseHeldReplies();
    // How many held replies wait.
    qsizetype heldCount() const;

Q_SIGNALS:
    void requestReceived(const QByteArray& method, const QString& path);

private:
    struct PendingReply {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
        FakeReply reply;
    };

    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    static void send(QHttpServerResponder& responder, const FakeReply& reply);
    void sendPending(quint64 id);

    QHttpServer server_;
    quint16 port_ = 0;
    QHash<QPair<QByteArray, QString>, Handler> routes_;
    QList<RecordedRequest> requests_;
    // Declared after server_, so delayed replies are dropped before the server goes.
    std::map<quint64, PendingReply> pending_;
    quint64 nextPendingId_ = 0;
};

// How an awaited call ended: its value, or the failure it threw. QCoro::waitFor cannot carry a failure.
template <typename T>
struct Settled {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr failure;

    // The text of the failure (what()); empty when there is none.
    QString failureText() const {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        } catch (...) {
        }
        return {};
    }
};

// Runs a call on the event loop until it ends, at most timeoutMs (done stays false after that).
template <typename T>
Settled<T> settle(QCoro::Task<T> task, int timeoutMs = 10000) {
    auto settled = std::make_shared<Settled<T>>();
    auto run = [](QCoro::Task<T> call, std::shared_ptr<Settled<T>> into) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await call;
                into->value.emplace();
            } else {
                into->value = co_await call;
            }
        } catch (...) {
            into->failure = std::current_exception();
        }
        into->done = true;
    };
    run(std::move(task), settled);
    static_cast<void>(QTest::qWaitFor([&] { return settled->done; }, timeoutMs));
    return *settled;
}

} // namespace zanthor::test

// Test tables carry replies as data.
Q_DECLARE_METATYPE(zanthor::test::FakeReply)
