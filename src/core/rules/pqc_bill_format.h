#pragma once

#include "base/records/json.h"

#include <QString>

// A bill amount given as a number or as a text holding one; 0 for anything else.
double billAmountValue(const Json& value);
// A total of the bill preview: the Vietnamese number format whatever the app language, with "đ"
// ("195.400 đ").
QString formatBillTotal(const Json& value);
// A tax rate in per cent, cut to a whole number toward zero ("8%").
QString formatTaxPercent(double rate);
