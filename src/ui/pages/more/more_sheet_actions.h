#pragma once

#include "base/state/provider.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// What the More sheet starts on screens that other parts of the app supply. Those not supplied yet show a
// notice that the function is not available yet and report nothing done.
struct MoreSheetActions {
    // The order-type choice without its note; yields whether a type was chosen.
    std::function<QCoro::Task<bool>(QWidget* context)> selectOrderType;
    // Clears the home selection and reloads the menu, tables and orders; yields whether that succeeded.
    std::function<QCoro::Task<bool>(QWidget* context)> reloadData;
    // Drops what the checkout screen keeps, once the device-local cache has been cleared.
    std::function<void()> afterCacheCleared;
    // Opens the device's order history.
    std::function<void(QWidget* context)> openOrderOffline;

    static MoreSheetActions notAvailableYet();
};

extern const Provider<MoreSheetActions> moreSheetActionsProvider;
