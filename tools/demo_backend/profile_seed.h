#pragma once

#include <QString>

namespace demo {

// Points the settings of the current profile at the demo server through the app's own settings store:
// its address, online ordering on, the cache of the previous run and the log-in cleared. 0 on success.
int seedProfile(const QString& address);

} // namespace demo
