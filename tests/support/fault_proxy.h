#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <initializer_list>
#include <memory>

namespace zanthor::test {

// What the proxy does to a request it faults.
enum class Fault {
    none,
    // Forwarded; the reply is dropped and the connection closed without a byte.
    lostReply,
    // Forwarded; the reply is replaced by a bare 500.
    serverError,
    // Forwarded; the reply is held back until releaseHeld() or the proxy goes, longer than any time limit.
    slowReply,
    // Not forwarded: the connection is reset once the request is in.
    reset,
};

enum class FaultScope { firstRequest, everyRequest };

// One row of the once-per-intention tables: a fault, on which requests, and whether the change still reaches
// the back end over the user's presses (it does unless no request is ever read).
struct FaultRow {
    const char* name;
    Fault fault;
    FaultScope scope;
    bool arrives;
};

// The faults every once-per-intention table runs.
const QList<FaultRow>& onceFaultRows();

// The columns "operation", "fault", "scope" and "arrives" of a test's data, one row per operation and fault.
void addOnceFaultTable(std::initializer_list<const char*> operations);

// An HTTP proxy on 127.0.0.1 and a free port in front of a back end on 127.0.0.1: it reads each request whole,
// forwards it (one connection each) and hands the reply back, except for the requests it faults. Only
// requests other than GET are faulted, those whose path starts with the given prefix.
class FaultProxy : public QObject {
public:
    explicit FaultProxy(quint16 targetPort);
    ~FaultProxy() override;

    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void inject(Fault fault, FaultScope scope, QString pathPrefix = {});
    // Sends the held replies of slowReply.
    void releaseHeld();
    // "METHOD /path" of each request faulted so far.
    const QList<QByteArray>& faulted() const { return m_faulted; }

private:
    struct Exchange;
    void accept();
    void readRequest(Exchange& exchange);
    void forward(Exchange& exchange, Fault fault);
    void answer(Exchange& exchange, Fault fault);
    bool shouldFault(const QByteArray& method, const QByteArray& path);

    quint16 m_targetPort;
    QTcpServer m_server;
    Fault m_fault = Fault::none;
    FaultScope m_scope = FaultScope::everyRequest;
    QByteArray m_prefix;
    QList<QByteArray> m_faulted;
    std::vector<std::unique_ptr<Exchange>> m_exchanges;
};

// The length of the HTTP message at the start of bytes (header and Content-Length body), or -1 while it is
// not in whole.
qsizetype httpMessageLength(const QByteArray& bytes);

} // namespace zanthor::test

Q_DECLARE_METATYPE(zanthor::test::Fault)
Q_DECLARE_METATYPE(zanthor::test::FaultScope)
