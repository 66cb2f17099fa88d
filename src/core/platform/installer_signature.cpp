/*
 * Decides whether an installer's signature holds and names the expected signer. On Windows the
 * trust functions are looked up at run time; the file is then verified, the signer's name is read
 * from the state that verification leaves open, and the state is closed, in that order. Other
 * platforms compile only the stub at the end.
 */
#include "core/platform/installer_signature.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QLibrary>

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace {

using WinVerifyTrustFn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using ProvDataFn = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
using ProvSignerFn = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);
using ProvCertFn = CRYPT_PROVIDER_CERT*(WINAPI*)(CRYPT_PROVIDER_SGNR*, DWORD);
using CertNameFn = DWORD(WINAPI*)(PCCERT_CONTEXT, DWORD, DWORD, void*, LPWSTR, DWORD);

// The trust functions, looked up by name rather than linked. If one is missing, loaded() is false
// and the check answers `unsupported` instead of calling a null pointer.
struct TrustApi {
    WinVerifyTrustFn verify = nullptr;
    ProvDataFn provData = nullptr;
    ProvSignerFn provSigner = nullptr;
    ProvCertFn provCert = nullptr;
    CertNameFn certName = nullptr;

    bool loaded() const { return verify && provData && provSigner && provCert && certName; }

    static const TrustApi& instance() {
        // Resolved once, on first use. QLibrary does not unload its library when it goes out of
        // scope, so the pointers stay valid after the lambda returns.
        static const TrustApi api = [] {
            TrustApi found;
            QLibrary wintrust(QStringLiteral("wintrust"));
            QLibrary crypt32(QStringLiteral("crypt32"));
            found.verify = reinterpret_cast<WinVerifyTrustFn>(wintrust.resolve("WinVerifyTrust"));
            found.provData = reinterpret_cast<ProvDataFn>(wintrust.resolve("WTHelperProvDataFromStateData"));
            found.provSigner = reinterpret_cast<ProvSignerFn>(wintrust.resolve("WTHelperGetProvSignerFromChain"));
            found.provCert = reinterpret_cast<ProvCertFn>(wintrust.resolve("WTHelperGetProvCertFromChain"));
            found.certName = reinterpret_cast<CertNameFn>(crypt32.resolve("CertGetNameStringW"));
            return found;
        }();
        return api;
    }
};

// The display name of the leaf certificate of the first signer; empty when there is none.
QString signerName(const TrustApi& api, HANDLE state) {
    // Each step needs the one before it, and a null at any point ends in an empty name. These
    // pointers belong to the verification state, so this must run before that state is closed.
    CRYPT_PROVIDER_DATA* data = api.provData(state);
    CRYPT_PROVIDER_SGNR* signer = data ? api.provSigner(data, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = signer ? api.provCert(signer, 0) : nullptr;
    if (!cert || !cert->pCert)
        return {};
    wchar_t name[512] = {};
    // The returned length counts the terminating null: a four-letter name gives 5 and 4 characters
    // are kept, while 1 means no name was found.
    const DWORD length = api.certName(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
    return length > 1 ? QString::fromWCharArray(name, int(length) - 1) : QString();
}

} // namespace

InstallerSignature verifyInstallerSignature(const QString& path, const QString& expectedSigner) {
    const TrustApi& api = TrustApi::instance();
    if (!api.loaded())
        return InstallerSignature::unsupported;
    if (expectedSigner.isEmpty())
        return InstallerSignature::unconfigured;
    // Must outlive both verify calls, because fileInfo holds only a pointer into its buffer.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    // Revocation lists from the cache only: a download of them could hold the window on a LAN without internet.
    trust.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    // Keeps the provider's state open after the call and puts its handle in hWVTStateData, which
    // signerName reads.
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = api.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    // The name is read only after a successful verification and must match exactly, including
    // letter case.
    const bool signerMatches = status == ERROR_SUCCESS && signerName(api, trust.hWVTStateData) == expectedSigner;
    // Closing runs after a failed verification too, since the state would leak otherwise. Its
    // result is ignored; the verdict was taken above.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    api.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return signerMatches ? InstallerSignature::verified : InstallerSignature::rejected;
}

#else

InstallerSignature verifyInstallerSignature(const QString&, const QString&) {
    return InstallerSignature::unsupported;
}

#endif
