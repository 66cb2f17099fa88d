/*
 * Gives a fixed text of the required fields; name, being optional, isn't listed.
 */
#include "models/ip_order_model.h"

QString IpOrderModel::getModelInterface() {
    return QStringLiteral("IpOrderModel {\n"
                          "  required String ip;\n"
                          "  required int port;\n"
                          "  required int type;\n"
                          "}");
}
