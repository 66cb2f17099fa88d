/*
 * Fills the login context from LocalStorage, with m_last as the fallback for reads that fail.
 */
#include "core/storages/stored_login_context.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"

LoginContext StoredLoginContext::operator()() {
    try {
        m_last.serverAddress = LocalStorage::getApiUrl();
    } catch (...) {
        m_last.serverAddress = std::nullopt;
    }
    try {
        // Each read goes straight into m_last: if getMakeDeviceId throws, the new token stands
        // beside the former device id and order type.
        m_last.token = LocalStorage::getToken();
        m_last.deviceId = LocalStorage::getMakeDeviceId();
        m_last.typeOrder = LocalStorage::getTypeOrderWaiter();
    } catch (...) {
        // What could not be read keeps its former value.
    }
    m_last.language = S::currentLanguageCode();
    return m_last;
}
