#pragma once

#include "base/state/provider.h"

#include <QUrl>

#include <functional>

// Opens an address in the system: a web page in the browser, a file or folder with its program. Yields
// whether the system accepted it. Tests replace it, so nothing is launched.
using UrlLauncher = std::function<bool(const QUrl&)>;
extern const Provider<UrlLauncher> urlLauncherProvider;
