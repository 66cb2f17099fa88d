/*
 * Turns the profile variable into Qt's organisation name, which the standard folders and the
 * credential service then follow. So apply() must run before anything asks for a folder or a
 * credential.
 */
#include "base/config/app_profile.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const QString kAppName = QStringLiteral("Zanthor Pos");

} // namespace

bool AppProfile::isValidName(const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return allowed.match(name).hasMatch();
}

bool AppProfile::apply() {
    const QString profile = qEnvironmentVariable(kEnvironmentVariable);
    // An unset and an empty variable both mean the default profile.
    if (!profile.isEmpty() && !isValidName(profile))
        return false;
    QCoreApplication::setApplicationName(kAppName);
    // For example, "demo" gives the organisation "Zanthor Pos (demo)", while the default profile
    // has none.
    QCoreApplication::setOrganizationName(profile.isEmpty() ? QString()
                                                            : kAppName + QStringLiteral(" (%1)").arg(profile));
    return true;
}

QString AppProfile::secretService() {
    const QString organization = QCoreApplication::organizationName();
    return organization.isEmpty() ? kAppName : organization;
}
