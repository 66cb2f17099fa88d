/*
 * Shows a payment QR code with the order's code above it while the base page waits for the money.
 * The constructor builds the body once and hands it to the base class; after that, only the size
 * of the QR code changes, following the height of the page.
 */
#include "ui/pages/payment_gateway/payment_qr_dynamic_gateway_page.h"

#include "ui/kit/qr_code_view.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

PaymentQrDynamicGatewayPage::PaymentQrDynamicGatewayPage(QString qrData, PaymentMethod paymentMethod,
                                                         UserBankModel bank, OrderModel order, double billTotal,
                                                         QWidget* parent)
    : PaymentWaitPage(QStringLiteral("QR thanh toán (") + paymentMethod.getNameView() + QStringLiteral(" - ") +
                          bank.title + QStringLiteral(")"),
                      {QStringLiteral("QR thanh toán sẽ tự động đóng sau khi hệ thống nhận được tiền thanh toán"),
                       QStringLiteral("Tự đóng QR thanh toán, hãy đảm bảo về việc khách hàng đã thanh toán hay chưa?")},
                      order.id, billTotal, parent) {
    setObjectName(QStringLiteral("paymentQrDynamicGatewayPage"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignCenter);
    // The label is rich text, so the order code is escaped: a less-than sign in it shows as itself
    // and cannot start a tag. A missing code leaves the second line empty.
    auto* code =
        new QLabel(QStringLiteral("Mã thanh toán đơn bàn<br><span style=\"color:#D32F2F; font-weight:600;\">") +
                       order.getOrderMisc().value_or(QString()).toHtmlEscaped() + QStringLiteral("</span>"),
                   body);
    code->setObjectName(QStringLiteral("paymentQrOrderCode"));
    code->setTextFormat(Qt::RichText);
    code->setAlignment(Qt::AlignCenter);
    code->setStyleSheet(QStringLiteral("font-size: 18px;"));
    column->addWidget(code);
    auto* qr = new QrCodeView(qrData, body);
    qr->setObjectName(QStringLiteral("paymentQrCode"));
    // resizeEvent() uses this pointer without a null check, so it must be set before the page is
    // first resized.
    m_qr = qr;
    column->addWidget(qr, 0, Qt::AlignCenter);
    auto* scan = new QLabel(QStringLiteral("Quét mã để thanh toán"), body);
    scan->setAlignment(Qt::AlignCenter);
    scan->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
    column->addWidget(scan);
    setBody(body);
}

void PaymentQrDynamicGatewayPage::resizeEvent(QResizeEvent* event) {
    PaymentWaitPage::resizeEvent(event);
    // The code stays square, with 45% of the page height as its side and the fraction dropped: a
    // height of 755 gives 339.
    const int side = int(event->size().height() * 0.45);
    m_qr->setFixedSize(side, side);
}
