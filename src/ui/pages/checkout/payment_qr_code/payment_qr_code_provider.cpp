/*
 * Builds the payment dialog's notifier from the selected order, the checkout, both repositories
 * and a report callback, with the autoDispose lifetime.
 */
#include "base/state/provider_container.h"
#include "core/services/telegram_noti_service.h"
#include "core/storages/storage_providers.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/session/order_selection.h"

const Provider<std::shared_ptr<PaymentQRCodeNotifier>> paymentQrCodeProvider{
    QStringLiteral("paymentQrCodeProvider"),
    [](Ref& ref) {
        // The restaurant is read anew at each call, not fixed at creation. The lambda holds a bare
        // pointer, so the container must outlive the notifier.
        ProviderContainer* container = &ref.container();
        return std::make_shared<PaymentQRCodeNotifier>(
            ref.read(orderSelectionProvider), ref.read(checkoutProvider),
            [container] { return container->read(userInfoProvider).restaurant; },
            ref.read(restaurantRepositoryProvider), ref.read(orderRepositoryProvider),
            TelegramNotiService::reportsTo(ref.read(telegramNotiServiceProvider)));
    },
    ProviderLifetime::autoDispose};
