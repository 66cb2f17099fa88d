#pragma once

#include <QLoggingCategory>

// One category per layer, named zanthor.<layer>, so a layer's messages can be switched on or off alone
// (QT_LOGGING_RULES="zanthor.core.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcBase)
Q_DECLARE_LOGGING_CATEGORY(lcModels)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
