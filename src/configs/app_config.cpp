/*
 * Builds the one AppConfig on the first call and returns that same read-only object every time.
 */
#include "configs/app_config.h"

const AppConfig& appConfig() {
    static const AppConfig config;
    return config;
}
