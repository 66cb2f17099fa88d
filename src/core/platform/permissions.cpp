/*
 * Completes without suspending, whichever permission is asked for.
 */
#include "core/platform/permissions.h"

QCoro::Task<bool> Permissions::request(Permission) {
    co_return true;
}
