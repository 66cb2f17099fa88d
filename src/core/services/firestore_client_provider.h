#pragma once

#include "base/state/provider.h"
#include "core/services/firestore_client.h"

#include <memory>

// The Firestore app of this run, from the deployment's Firebase options and Firestore address; none while
// Firebase is off or the options name no usable project, so that calls fail as they do without an app.
extern const Provider<std::shared_ptr<FirestoreClient>> firestoreClientProvider;
