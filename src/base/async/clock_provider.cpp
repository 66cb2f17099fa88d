/*
 * Gives the process-wide system clock as the default value of the clock provider.
 */
#include "base/async/clock_provider.h"

const Provider<std::shared_ptr<Clock>> clockProvider{QStringLiteral("clockProvider"), [](Ref&) {
                                                         return Clock::system();
                                                     }};
