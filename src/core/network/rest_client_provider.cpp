#include "core/network/rest_client_provider.h"

#include "core/services/local_network_service.h"
#include "core/services/telegram_noti_service.h"
#include "core/storages/stored_login_context.h"

#include <QNetworkAccessManager>

const Provider<std::shared_ptr<RestClient>> restClientProvider{
    QStringLiteral("restClientProvider"), [](Ref& ref) {
        return std::make_shared<RestClient>(std::make_unique<QNetworkAccessManager>(), StoredLoginContext(),
                                            LocalNetworkService::checkPrinter,
                                            TelegramNotiService::reportsTo(ref.read(telegramNotiServiceProvider)));
    }};
