#pragma once

#include "base/state/subscription.h"

#include <vector>

class MenuSectionsModel;
class ProviderContainer;

// Gives the model the selection and the ordered lines of the selected order now and at every change (no
// ordered lines while they load or after their load failed), as long as the subscriptions live.
std::vector<Subscription> feedSelectedOrder(ProviderContainer& container, MenuSectionsModel& model);
