/*
 * Keeps a list of restaurant configurations in step with a Firestore query. create() starts the
 * query's snapshots, whose callbacks turn the documents into models and set them as the state;
 * dispose() ends them. The callbacks hold the notifier weakly, so the running query does not keep
 * it alive.
 */
#include "core/services/firestore_restaurant_configs.h"

#include "core/services/firestore_service.h"

#include <stdexcept>

const QString RestaurantConfigsNotifier::kFirebaseOffText =
    QStringLiteral("Thiết bị không hỗ trợ lấy dữ liệu từ máy chủ này!");

std::shared_ptr<RestaurantConfigsNotifier> RestaurantConfigsNotifier::create(bool useFirebase,
                                                                             std::shared_ptr<FirestoreClient> client) {
    auto notifier = std::make_shared<RestaurantConfigsNotifier>();
    if (!useFirebase) {
        // The failure is the state from the start, and nothing is followed.
        notifier->setState(Value::error(std::make_exception_ptr(std::runtime_error(kFirebaseOffText.toStdString()))));
        return notifier;
    }
    const std::weak_ptr<RestaurantConfigsNotifier> weak = notifier;
    // The service, the collection and the query are temporaries; snapshots() copies what it needs.
    // A null client is passed on too and comes back through the error callback as "no-app".
    notifier->m_subscription = FirestoreService(std::move(client))
                                   .getRestaurantConfigsRef()
                                   .where(QStringLiteral("active"), true)
                                   .snapshots(
                                       [weak](const QList<FirestoreDocument>& documents) {
                                           const auto self = weak.lock();
                                           // Guards against a snapshot that arrives after
                                           // dispose() or after the last owner let go.
                                           if (!self || self->isDisposed())
                                               return;
                                           try {
                                               QList<RestaurantConfigModel> configs;
                                               for (const FirestoreDocument& document : documents) {
                                                   // One document that does not read drops the whole
                                                   // snapshot: the exception leaves the loop before
                                                   // setState, and the half-filled list is discarded.
                                                   auto config = recordFromJson<RestaurantConfigModel>(document.fields);
                                                   // Entries for a restaurant's own network are offered by the backup
                                                   // list only.
                                                   if (!config.isLocal.value_or(false))
                                                       configs.append(std::move(config));
                                               }
                                               self->setState(Value::data(std::move(configs)));
                                           } catch (...) {
                                               self->setState(Value::error(std::current_exception()));
                                           }
                                       },
                                       [weak](std::exception_ptr failure) {
                                           if (const auto self = weak.lock(); self && !self->isDisposed())
                                               self->setState(Value::error(std::move(failure)));
                                       });
    return notifier;
}

void RestaurantConfigsNotifier::dispose() {
    // Cancelled first, so that no reload goes on for a notifier already disposed.
    m_subscription.cancel();
    Notifier::dispose();
}
