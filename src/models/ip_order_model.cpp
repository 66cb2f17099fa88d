#include "models/ip_order_model.h"

QString IpOrderModel::messageConnectFail() const {
    return QStringLiteral("%1 %2 (%3:%4)").arg(kConnectFailMarker, name, ip, QString::number(port));
}

QString IpOrderModel::getModelInterface() {
    return QStringLiteral("IpOrderModel {\n"
                          "  required String ip;\n"
                          "  required int port;\n"
                          "  required int type;\n"
                          "}");
}
