#include "base/logging/log_categories.h"

Q_LOGGING_CATEGORY(lcBase, "zanthor.base")
Q_LOGGING_CATEGORY(lcModels, "zanthor.models")
Q_LOGGING_CATEGORY(lcCore, "zanthor.core")
Q_LOGGING_CATEGORY(lcUi, "zanthor.ui")
Q_LOGGING_CATEGORY(lcApp, "zanthor.app")
