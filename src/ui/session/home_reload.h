#pragma once

#include <QCoro/QCoroTask>

class ProviderContainer;

// Puts aside the selected order, reloads the menu and loads the orders again; yields whether the menu loaded.
QCoro::Task<bool> reloadHomeData(ProviderContainer& container);
