/*
 * Rethrows the failure to find its type; null is answered first because rethrowing it is
 * undefined.
 */
#include "base/async/exception_text.h"

QString exceptionText(const std::exception_ptr& failure) {
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return {};
    }
}
