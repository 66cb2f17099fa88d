#pragma once

#include <QString>

// A floating-point number in its shortest decimal form, a whole one with ".0" ("2.0", "0.1", "1e+21").
QString doubleToText(double value);
