/*
 * Formats a stored order's texts; both name forms start from the order's own getNameView, so a
 * restored order keeps its mark in them.
 */
#include "models/order_offline.h"

QString OrderOffline::getLastUpdate() const {
    return lastUpdate.toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString OrderOffline::getNameView() const {
    QString text = QStringLiteral("Đơn bàn ") + order.getNameView();
    if (const auto code = getOrderMisc())
        text += QStringLiteral(" (") + *code + QLatin1Char(')');
    return text;
}

QString OrderOffline::getDataSearch() const {
    QString text = order.getNameView();
    if (const auto code = getOrderMisc())
        text += QStringLiteral(" | ") + *code;
    // The result is lower case, so a search term has to be lower-cased before it is compared.
    return text.toLower();
}
