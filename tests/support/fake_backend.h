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

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpSocket;

namespace zanthor::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake back end received it.
struct RecordedRequest {
    QByteArray method;  // "GET", "POST", "PUT", ...
    QString path;       // without the query
    QUrlQuery query;    // exact values: query.queryItemValue(key, QUrl::FullyDecoded)
    QString rawQuery;   // the query text as it came, percent-encoded
    HeaderList headers; // in the order received, names as sent
    QByteArray body;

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

    // A JSON reply from bytes, or from a fixture file when fileOrBytes is a relative path ending in ".json".
    static FakeReply json(const QByteArray& fileOrBytes, int status = 200);
};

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

    const QList<RecordedRequest>& requests() const { return requests_; }
    qsizetype requestCount() const { return requests_.size(); }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    std::optional<RecordedRequest> lastRequest(const QString& path) const;
    void clearRequests() { requests_.clear(); }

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

} // namespace zanthor::test
