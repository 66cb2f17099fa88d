#include "configs/app_config.h"

#include "configs/deployment_settings.h"

const AppConfig& appConfig() {
    static const AppConfig config;
    return config;
}

QString AppConfig::helpDocumentUrl() const {
    return DeploymentSettings::instance().helpDocumentUrl;
}

bool AppConfig::isConfigAccessCode(const QString& typed) const {
    return DeploymentSettings::instance().isConfigAccessCode(typed);
}
