#pragma once

#include <QCoro/QCoroTask>

class AppHelper {
public:
    // With refreshTypeOrder, stores the order type "at the restaurant"; the calls read it from the settings
    // store at their next request. Never fails.
    static QCoro::Task<void> initTokenAndTypeOrder(bool refreshTypeOrder);
};
