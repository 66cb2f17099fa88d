#pragma once

#include "app/app_startup.h"

#include <QCoro/QCoroTask>

class MyApp;
class ProviderContainer;

// Runs start-up, then shows the root view. When start-up cannot open the settings, it shows one error
// window instead, which ends the application when closed, and gives no root view. What start-up found goes
// into result when one is given, before the root view is built.
QCoro::Task<MyApp*> launchApp(ProviderContainer& container, StartupServices services, StartupResult* result = nullptr);
