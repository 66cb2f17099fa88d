#pragma once

#include "base/records/json.h"
#include "base/state/async_value.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/services/firebase_use.h"
#include "core/services/firestore_client_provider.h"
#include "models/app_update_model.h"

#include <functional>
#include <memory>
#include <optional>

// What the update providers need of the Firestore service: the snapshots of the document "update" of
// the collection "app".
class AppUpdateDocument {
public:
    virtual ~AppUpdateDocument() = default;
    // Calls onSnapshot with the document's fields, or none while the document does not exist, at every
    // change until the subscription dies. onError ends the following.
    virtual Subscription listen(std::function<void(const std::optional<Json>&)> onSnapshot,
                                std::function<void(std::exception_ptr)> onError) = 0;
};

// The document "update" of the collection "app" in Firestore, followed by FirestoreWatch.
std::shared_ptr<AppUpdateDocument> firestoreAppUpdateDocument(std::shared_ptr<FirestoreClient> client);

inline const Provider<std::shared_ptr<AppUpdateDocument>> appUpdateDocumentProvider{
    "appUpdateDocumentProvider", [](Ref& ref) {
        return firestoreAppUpdateDocument(ref.watch(firestoreClientProvider));
    }};

// The published update record as it changes: none while the document does not exist. A failure ends
// the following.
class AppUpdateNotifier : public Notifier<AsyncValue<std::optional<AppUpdateModel>>> {
public:
    using Value = AsyncValue<std::optional<AppUpdateModel>>;
    static const QString kFirebaseOffText;

    // Follows the document when Firebase is on; otherwise fails at once with kFirebaseOffText.
    static std::shared_ptr<AppUpdateNotifier>
    create(bool useFirebase, const std::function<std::shared_ptr<AppUpdateDocument>()>& document);
    void dispose() override;

private:
    void fail(std::exception_ptr failure);

    Subscription m_subscription;
};

inline const Provider<std::shared_ptr<AppUpdateNotifier>> appUpdateProvider{
    "appUpdateProvider",
    [](Ref& ref) {
        return AppUpdateNotifier::create(ref.read(useFirebaseProvider),
                                         [&ref] { return ref.read(appUpdateDocumentProvider); });
    },
    ProviderLifetime::autoDispose};

// The update decision from the record; both flags false without a record, while loading and on failure.
AppUpdateResult appUpdateDecision(const std::optional<AppUpdateModel>& record);

inline const Provider<AsyncValue<AppUpdateResult>> checkUpdateAppProvider{
    "checkUpdateAppProvider",
    [](Ref& ref) {
        const auto record = ref.watch(appUpdateProvider, [](const AppUpdateNotifier::Value& value) {
            return value.isLoading() || !value.hasValue() ? std::optional<AppUpdateModel>() : value.value();
        });
        return AsyncValue<AppUpdateResult>::data(appUpdateDecision(record));
    },
    ProviderLifetime::autoDispose};
