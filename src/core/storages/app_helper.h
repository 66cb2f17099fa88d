#pragma once

class AppHelper {
public:
    // With refreshTypeOrder, stores the order type "at the restaurant"; the calls read it from the settings
    // store at their next request. A failure to store it is thrown on.
    static void initTokenAndTypeOrder(bool refreshTypeOrder);
};
