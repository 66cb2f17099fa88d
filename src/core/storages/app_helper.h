#pragma once

#include <QCoro/QCoroTask>

class AppHelper {
public:
    // Copies the stored token, device id and order type into the process-wide values; with
    // refreshTypeOrder it first stores the order type "at the restaurant". Never fails: a failure
    // keeps the values copied before it, and the order type keeps its former value.
    static QCoro::Task<void> initTokenAndTypeOrder(bool refreshTypeOrder = false);
};
