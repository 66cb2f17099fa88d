#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

// Whether a host (an IP address or a host name) answers the ping.
using HostPing = std::function<QCoro::Task<bool>(QString host)>;
