/*
 * Cuts the host, with or without its port, out of a server address by searching for separators,
 * without checking that the address is valid. The versions without an argument read the stored
 * address at each call and pass it on.
 */
#include "core/storages/ip_config_helper.h"

#include "core/storages/local_storage.h"

namespace {

const QString kSchemeSeparator = QStringLiteral("://");

} // namespace

QString IPConfigHelper::getIP() {
    return getIP(LocalStorage::getApiUrl());
}

QString IPConfigHelper::getIPWithPort() {
    return getIPWithPort(LocalStorage::getApiUrl());
}

QString IPConfigHelper::getIP(const QString& apiUrl) {
    const qsizetype scheme = apiUrl.indexOf(kSchemeSeparator);
    if (scheme < 0)
        return apiUrl;
    const QString rest = apiUrl.mid(scheme + kSchemeSeparator.size());
    const qsizetype port = rest.indexOf(QLatin1Char(':'));
    if (port >= 0)
        return rest.left(port);
    const qsizetype path = rest.indexOf(QLatin1Char('/'));
    return path >= 0 ? rest.left(path) : rest;
}

QString IPConfigHelper::getIPWithPort(const QString& apiUrl) {
    const qsizetype scheme = apiUrl.indexOf(kSchemeSeparator);
    if (scheme < 0)
        return apiUrl;
    const QString rest = apiUrl.mid(scheme + kSchemeSeparator.size());
    const qsizetype path = rest.indexOf(QLatin1Char('/'));
    return path >= 0 ? rest.left(path) : apiUrl;
}
