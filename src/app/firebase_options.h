#pragma once

#include "configs/deployment_settings.h"

using FirebaseOptions = DeploymentSettings::FirebaseOptions;

// The Firebase project of this build, the same on every platform.
class DefaultFirebaseOptions {
public:
    static FirebaseOptions currentPlatform();
};
