#pragma once

#include "app/app_startup.h"

#include <QCoro/QCoroTask>

class MyApp;
class ProviderContainer;

// Shows the root view at once with its background only, runs start-up after its first frame, then gives it
// the start page. When start-up cannot open the settings, the root view goes and one error window shows
// instead, which ends the application when closed, and no root view is given. What start-up found goes into
// result when one is given, before the start page is built.
QCoro::Task<MyApp*> launchApp(ProviderContainer& container, StartupServices services, StartupResult* result = nullptr);
