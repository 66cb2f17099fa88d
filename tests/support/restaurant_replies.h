#pragma once

#include "support/fake_backend.h"

#include "restaurant/restaurant.h"

namespace zanthor::test {

// The back end's answer as the fake back end sends it.
inline FakeReply replyOf(const restaurant::Answer& answer) {
    return FakeReply{.status = answer.status,
                     .body = answer.bytes(),
                     .contentType = answer.plainText ? "text/plain" : "application/json; charset=utf-8"};
}

// The order that a read names in its query.
inline qint64 queriedOrder(const RecordedRequest& request) {
    return request.query.queryItemValue(QStringLiteral("order_id")).toLongLong();
}

} // namespace zanthor::test
