#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class LateReply;

// What an HTTP exchange gave back: the status, the headers in the order received and the body bytes.
struct RestReply {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The client's own 408: the time limit passed before any reply came.
    bool timedOut = false;
    // With the 408 of a change: its reply, which the client still listens for.
    std::shared_ptr<LateReply> lateReply;

    // The first header of that name, any letter case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body decoded as decodeReplyText says.
    QString text() const;
};

// A body decoded by the charset of its Content-Type. Without a charset, a JSON body is UTF-8 (JSON's own
// rule) and any other Latin-1; an unknown charset is read as Latin-1.
QString decodeReplyText(const QByteArray& contentType, const QByteArray& body);
// Whether decodeReplyText reads a body of this Content-Type as UTF-8.
bool decodesAsUtf8(const QByteArray& contentType);
