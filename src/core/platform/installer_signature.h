#pragma once

#include <QString>

// Whether a downloaded installer may be run: its Authenticode signature verifies and its signer is the
// expected publisher. Only Windows can tell; elsewhere the answer is `unsupported`.
enum class InstallerSignature { verified, rejected, unsupported };

// Checks the file's signature and compares the signer's display name with `expectedSigner`; an empty
// expected signer never verifies.
InstallerSignature verifyInstallerSignature(const QString& path, const QString& expectedSigner);
