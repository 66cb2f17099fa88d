/*
 * Builds one shared RestClient when the provider is read, moving a new QNetworkAccessManager into
 * it and resolving the host ping and the report service through the same Ref, next to the stored
 * login context.
 */
#include "core/network/rest_client_provider.h"

#include "core/services/host_ping_provider.h"
#include "core/services/telegram_noti_service.h"
#include "core/storages/stored_login_context.h"

#include <QNetworkAccessManager>

const Provider<std::shared_ptr<RestClient>> restClientProvider{
    QStringLiteral("restClientProvider"), [](Ref& ref) {
        return std::make_shared<RestClient>(std::make_unique<QNetworkAccessManager>(), StoredLoginContext(),
                                            ref.read(hostPingProvider),
                                            TelegramNotiService::reportsTo(ref.read(telegramNotiServiceProvider)));
    }};
