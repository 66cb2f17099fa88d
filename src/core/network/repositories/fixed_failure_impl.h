#pragma once

#include "core/network/app_exception.h"

#include <QString>

// A failure whose text is shown exactly as given, not mapped through the failure patterns.
inline AppException fixedFailure(const QString& text) {
    AppException failure;
    failure.messageError = text;
    return failure;
}
