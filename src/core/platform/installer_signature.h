#pragma once

#include <QString>

// Whether a downloaded installer may be run: its Authenticode signature verifies and its signer is the
// expected publisher. Only Windows can tell; elsewhere the answer is `unsupported`.
// `unconfigured`: the build names no publisher to expect, so nothing can verify.
enum class InstallerSignature { verified, rejected, unsupported, unconfigured };

// Checks the file's signature and compares the signer's display name with `expectedSigner`; an empty
// expected signer gives `unconfigured`. Revocation is checked against the system's cache only, so the
// check never waits on the network.
InstallerSignature verifyInstallerSignature(const QString& path, const QString& expectedSigner);
