/*
 * The default launcher passes the address to the desktop through QDesktopServices and returns its
 * yes or no unchanged.
 */
#include "ui/kit/platform/url_launcher.h"

#include <QDesktopServices>

const Provider<UrlLauncher> urlLauncherProvider{QStringLiteral("urlLauncherProvider"), [](Ref&) {
                                                    return UrlLauncher(
                                                        [](const QUrl& url) { return QDesktopServices::openUrl(url); });
                                                }};
