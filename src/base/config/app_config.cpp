/*
 * Builds the shared constants on the first call, then returns the same object.
 */
#include "base/config/app_config.h"

const AppConfig& appConfig() {
    static const AppConfig config;
    return config;
}
