#pragma once

class AppHelper {
public:
    // With refreshTypeOrder, stores the order type "at the restaurant"; the calls read it from the settings
    // store at their next request. Never fails.
    static void initTokenAndTypeOrder(bool refreshTypeOrder);
};
