/*
 * Sends the customer to a payment gateway in the browser while the base page waits for the result.
 * The base class calls onConnected() and the body's button calls the same openUrl(), so both ways
 * go through the address check in openExternalWebUrl(). The address is fixed when the page is
 * built, and each opening uses it again.
 */
#include "ui/pages/payment_gateway/payment_gateway_page.h"

#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The body: what to do when the browser did not open by itself.
QWidget* viewForDesktop(std::function<void()> open) {
    // Built without a parent; the page constructor hands it to setBody().
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignCenter);
    auto* hint =
        new QLabel(QStringLiteral("Nếu ZPOS không tự động mở cổng thanh toán, vui lòng bấm nút bên dưới."), view);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size: 16px;"));
    column->addWidget(hint);
    auto* button = new ButtonWithIconWidget({.onTap = std::move(open),
                                             .text = QStringLiteral("Mở cổng thanh toán bằng trình duyệt"),
                                             .background = QColor(0xE8, 0xEF, 0xE9),
                                             .foreground = CustomStyle::bgButtonMain,
                                             .icon = AppIcon::share},
                                            view);
    button->setObjectName(QStringLiteral("paymentGatewayOpen"));
    column->addWidget(button, 0, Qt::AlignCenter);
    return view;
}

} // namespace

bool openExternalWebUrl(ProviderContainer& container, const QString& address) {
    // Outer spaces are trimmed first, then strict mode rejects a malformed address, where the
    // tolerant mode would try to repair it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // All three tests must pass: an ftp address fails on its scheme, and a bare name without a
    // scheme fails because it has no host.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return false;
    const UrlLauncher launch = container.read(urlLauncherProvider);
    // An empty launcher counts as not opened instead of being called.
    return launch && launch(url);
}

// The container is kept by reference and read at each opening, so it must outlive the page.
PaymentGatewayPage::PaymentGatewayPage(ProviderContainer& container, QString url, PaymentMethod paymentMethod,
                                       OrderModel order, double billTotal, QWidget* parent)
    : PaymentWaitPage(
          QStringLiteral("Cổng thanh toán (") + paymentMethod.getNameView() + QStringLiteral(")"),
          {QStringLiteral("Cổng thanh toán sẽ tự động đóng sau khi hệ thống nhận được tiền thanh toán"),
           QStringLiteral("Tự đóng cổng thanh toán, hãy đảm bảo về việc khách hàng đã thanh toán hay chưa?")},
          order.id, billTotal, parent),
      m_container(container), m_url(std::move(url)) {
    setObjectName(QStringLiteral("paymentGatewayPage"));
    setBody(viewForDesktop([this] { openUrl(); }));
}

void PaymentGatewayPage::onConnected() {
    // Opening here rather than in the constructor means that the customer is not sent to pay
    // before the connection is up.
    openUrl();
}

void PaymentGatewayPage::openUrl() const {
    openExternalWebUrl(m_container, m_url);
}
