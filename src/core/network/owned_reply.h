#pragma once

#include <QNetworkReply>

#include <memory>

// A reply owned by the code that reads it; deleted on the event loop, since it may still be emitting.
struct DeleteReplyLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using OwnedReply = std::unique_ptr<QNetworkReply, DeleteReplyLater>;
