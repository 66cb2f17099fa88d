#pragma once

#include <QString>

// Which set of stored data a run uses. The environment variable ZANTHOR_PROFILE names a profile of its
// own (the demo restaurant uses "demo"): its settings, data and cache folders and its credential-store
// entries are kept apart from those of the default profile, which a run without the variable uses.
namespace AppProfile {

inline constexpr const char* kEnvironmentVariable = "ZANTHOR_PROFILE";

// Letters, digits, "-" and "_", at most 32 of them; the name becomes part of a folder name.
bool isValidName(const QString& name);

// Sets the application and organisation names that the folders and the credential store follow.
// False, with nothing changed, when ZANTHOR_PROFILE holds a name that is not valid.
bool apply();

// The credential-store service of the current profile.
QString secretService();

} // namespace AppProfile
