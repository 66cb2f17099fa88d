#pragma once

#include <QString>

// Time-based (version 1) UUIDs. The node is random with the multicast bit set, so no hardware
// address leaves the device.
class TimeUuid {
public:
    // The 36-character text form, lower-case hex.
    static QString generate();
};
