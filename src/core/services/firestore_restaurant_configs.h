#pragma once

#include "base/state/async_value.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/services/firebase_use.h"
#include "core/services/firestore_client_provider.h"
#include "models/restaurant_config_model.h"

#include <QList>

#include <memory>

// The active restaurant configurations of Firestore as they change (documents of "configs" whose "active"
// is true), without the entries marked local. A snapshot whose documents do not read is an error until the next one
// reads.
class RestaurantConfigsNotifier : public Notifier<AsyncValue<QList<RestaurantConfigModel>>> {
public:
    using Value = AsyncValue<QList<RestaurantConfigModel>>;
    static const QString kFirebaseOffText;

    // Follows the query when Firebase is on; otherwise fails at once with kFirebaseOffText.
    static std::shared_ptr<RestaurantConfigsNotifier> create(bool useFirebase, std::shared_ptr<FirestoreClient> client);
    void dispose() override;

private:
    Subscription m_subscription;
};

inline const Provider<std::shared_ptr<RestaurantConfigsNotifier>> restaurantConfigsProvider{
    "restaurantConfigsProvider",
    [](Ref& ref) {
        return RestaurantConfigsNotifier::create(ref.read(useFirebaseProvider), ref.read(firestoreClientProvider));
    },
    ProviderLifetime::autoDispose};
