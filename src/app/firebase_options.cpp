/*
 * Returns a copy of the Firebase options held by the deployment settings.
 */
#include "app/firebase_options.h"

FirebaseOptions DefaultFirebaseOptions::currentPlatform() {
    return DeploymentSettings::instance().firebase;
}
