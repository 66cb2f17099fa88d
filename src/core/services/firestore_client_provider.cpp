/*
 * Builds the run's FirestoreClient from the deployment settings and gives null instead of throwing
 * when the client cannot be made.
 */
#include "core/services/firestore_client_provider.h"

#include "base/config/deployment_settings_provider.h"
#include "core/services/firebase_use.h"

const Provider<std::shared_ptr<FirestoreClient>> firestoreClientProvider{
    QStringLiteral("firestoreClientProvider"), [](Ref& ref) -> std::shared_ptr<FirestoreClient> {
        if (!ref.watch(useFirebaseProvider))
            return nullptr;
        const DeploymentSettings settings = ref.watch(deploymentSettingsProvider);
        // Only the address is set here, so the other settings, such as reloadInterval, keep their
        // defaults.
        const FirestoreSettings firestore{.baseUrl = settings.firestoreUrl};
        try {
            return std::make_shared<FirestoreClient>(settings.firebase, firestore);
        } catch (const FirestoreException&) {
            // Start-up reports bad options; every call then fails as without an app.
            return nullptr;
        }
    }};
