#pragma once

#include <QString>

#include <exception>

// The text of a caught failure: what() of a std::exception (UTF-8), empty for anything else.
QString exceptionText(const std::exception_ptr& failure);
