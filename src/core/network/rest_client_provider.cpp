#include "core/network/rest_client_provider.h"

const Provider<std::shared_ptr<RestClient>> restClientProvider{
    QStringLiteral("restClientProvider"), [](Ref&) -> std::shared_ptr<RestClient> {
        // The run's client is never closed: the pointer shares no ownership of it.
        return std::shared_ptr<RestClient>(std::shared_ptr<RestClient>(), &restClient());
    }};
