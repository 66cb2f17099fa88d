#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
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
    // Not forwarded: the request is read whole and the connection closed without a byte.
    drop,
    // Held until deliverLate(), past any time limit of the client, then forwarded; its reply goes back to a
    // client still listening.
    lateDelivery,
    // Forwarded; the reply is replaced by a 500 that carries the back end's own form of a message.
    serverErrorWithMessage,
};

enum class FaultScope { firstRequest, everyRequest };

// Which requests a script faults, by method.
enum class FaultMethods { changes, reads, all };

// A fault for `times` matching requests in a row (every matching request when times is negative), after the
// first `passing` matching requests went through unharmed.
struct FaultScript {
    Fault fault = Fault::none;
    int times = 1;
    FaultMethods methods = FaultMethods::changes;
    QByteArray pathPrefix;
    int passing = 0;
};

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
// forwards it (one connection each) and hands the reply back, except for the requests it faults. inject()
// faults requests other than GET whose path starts with the given prefix; scripts fault reads too, a number of
// times in a row, the first script that matches a request taking it.
class FaultProxy : public QObject {
public:
    explicit FaultProxy(quint16 targetPort);
    ~FaultProxy() override;

    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Replaces the scripts by one for the changes under the prefix: once, or every time.
    void inject(Fault fault, FaultScope scope, QString pathPrefix = {});
    // Adds a script after those already there.
    void addScript(FaultScript script);
    // Sends the held replies of slowReply.
    void releaseHeld();
    // How many replies of slowReply are held: a reply is held once the back end has given it whole.
    int heldReplies() const;
    // Forwards the requests held by lateDelivery.
    void deliverLate();
    int lateRequests() const;
    // Called with "METHOD /path" at the instant a request is forwarded, before the back end sees it: another
    // device acts then.
    void onForward(std::function<void(const QByteArray& request)> hook) { m_onForward = std::move(hook); }
    // "METHOD /path" of each request faulted so far.
    const QList<QByteArray>& faulted() const { return m_faulted; }

private:
    struct Exchange;
    void accept();
    void readRequest(Exchange& exchange);
    void forward(Exchange& exchange, Fault fault);
    void answer(Exchange& exchange, Fault fault);
    Fault faultFor(const QByteArray& method, const QByteArray& path);

    quint16 m_targetPort;
    QTcpServer m_server;
    QList<FaultScript> m_scripts;
    QList<QByteArray> m_faulted;
    std::function<void(const QByteArray& request)> m_onForward;
    std::vector<std::unique_ptr<Exchange>> m_exchanges;
};

// The length of the HTTP message at the start of bytes (header and Content-Length body), or -1 while it is
// not in whole.
qsizetype httpMessageLength(const QByteArray& bytes);

} // namespace zanthor::test

Q_DECLARE_METATYPE(zanthor::test::Fault)
Q_DECLARE_METATYPE(zanthor::test::FaultScope)
Q_DECLARE_METATYPE(zanthor::test::FaultScript)
