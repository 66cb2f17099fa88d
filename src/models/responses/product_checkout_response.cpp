/*
 * Gives callers the order part of a checkout reply without their having to test the list, and
 * supplies a fixed text that describes the reply's shape.
 */
#include "models/responses/product_checkout_response.h"

// The emptiness test comes before first(), which may not be called on an empty list. The result is
// a copy, so changing it leaves data as it was.
ProductCheckoutResponseData ProductCheckoutResponse::dataCheckout() const {
    return data.isEmpty() ? ProductCheckoutResponseData{} : data.first();
}

// The text is a literal and is not built from fields(), so a change to the record does not show
// here by itself.
QString ProductCheckoutResponse::getModelInterface() {
    return QStringLiteral("ProductCheckoutResponse {\n"
                          "  required int? status;\n"
                          "  List<ProductCheckoutResponseData>? data;\n"
                          "  dynamic message;\n"
                          "  ---\n"
                          "  ProductCheckoutResponseData {\n"
                          "    required int id;\n"
                          "    required List<ProductCheckoutModel> orderItem;\n"
                          "    ---\n"
                          "    ProductCheckoutModel {\n"
                          "      required int id;\n"
                          "      required int quantity;\n"
                          "      required String unitPrice;\n"
                          "      required String name;\n"
                          "      required String unit;\n"
                          "      required double tax;\n"
                          "      required double totalOrdered;\n"
                          "      required int quantityCancel;\n"
                          "      int? printerType;\n"
                          "    }\n"
                          "  }\n"
                          "}");
}
