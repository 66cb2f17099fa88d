/*
 * Gives the page state its text and hash forms and the order list its lookups. The enum names feed
 * the codecs in the header, and the codec of OrderCountMap writes and hashes its entries through
 * the record helpers. The list is not changed in place: its methods return copies, which stay
 * valid after the state is replaced.
 */
#include "ui/pages/order_to_online/order_to_online_state.h"

#include <algorithm>

QString orderToOnlineEventName(OrderToOnlineEvent event) {
    // Without a default case a compiler can warn when a new enumerator has no name here. The empty
    // text at the end is for values outside the enum.
    switch (event) {
    case OrderToOnlineEvent::normal:
        return QStringLiteral("normal");
    case OrderToOnlineEvent::loading:
        return QStringLiteral("loading");
    case OrderToOnlineEvent::success:
        return QStringLiteral("success");
    case OrderToOnlineEvent::error:
        return QStringLiteral("error");
    }
    return {};
}

QString requestProcessingStatusName(RequestProcessingStatus status) {
    switch (status) {
    case RequestProcessingStatus::all:
        return QStringLiteral("all");
    case RequestProcessingStatus::waiting:
        return QStringLiteral("waiting");
    case RequestProcessingStatus::accept:
        return QStringLiteral("accept");
    case RequestProcessingStatus::cancel:
        return QStringLiteral("cancel");
    }
    return {};
}

QList<OrderModel> OrderCountMap::keys() const {
    QList<OrderModel> orders;
    orders.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        orders << entry.first;
    return orders;
}

std::optional<OrderModel> OrderCountMap::find(qint64 orderId) const {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [orderId](const Entry& entry) { return entry.first.id == orderId; });
    if (found == m_entries.end())
        return std::nullopt;
    return found->first;
}

// The remaining entries keep their order; an id that is not listed gives an equal copy.
OrderCountMap OrderCountMap::without(qint64 orderId) const {
    QList<Entry> kept;
    for (const Entry& entry : m_entries) {
        if (entry.first.id != orderId)
            kept << entry;
    }
    return OrderCountMap(std::move(kept));
}

QString ValueCodec<OrderCountMap>::text(const OrderCountMap& value) {
    QString text = QStringLiteral("{");
    // The separator goes before each entry but the first: two entries read "{a: 2, b: 0}", an
    // empty list "{}".
    for (qsizetype i = 0; i < value.entries().size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        const auto& [order, count] = value.entries()[i];
        text += recordToString(order) + QStringLiteral(": ") + QString::number(count);
    }
    return text + QLatin1Char('}');
}

size_t ValueCodec<OrderCountMap>::hash(const OrderCountMap& value, size_t seed) {
    // Each entry's hash seeds the next, so the sequence counts, as it does in operator==. With a
    // seed of 0 the first order is hashed with 7; an empty list returns the seed as it came.
    for (const auto& [order, count] : value.entries())
        seed = qHash(count, recordHash(order, seed * 31u + 7u));
    return seed;
}

QString OrderToOnlineState::toString() const {
    return recordToString(*this);
}
