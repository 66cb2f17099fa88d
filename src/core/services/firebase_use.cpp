/*
 * Publishes the stored Firebase switch as a provider value, turning any exception from the
 * settings read into false, so readers of the provider get a plain bool.
 */
#include "core/services/firebase_use.h"

#include "core/storages/local_storage.h"

const Provider<bool> useFirebaseProvider{QStringLiteral("useFirebaseProvider"), [](Ref&) {
                                             try {
                                                 return LocalStorage::getFirebaseStatus();
                                             } catch (...) {
                                                 return false;
                                             }
                                         }};
