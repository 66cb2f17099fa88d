/*
 * Replaces the one address text that the whole process shares.
 */
#include "base/config/api_config.h"

void ApiConfig::changeApi(const QString& url) {
    baseUrl = url;
}
