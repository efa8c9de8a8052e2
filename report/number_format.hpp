#pragma once
#include <string>

namespace report {

// value with the given number of decimals, as printf's %.*f.
std::string Fixed(double value, int decimals);

// The shortest decimal form that reads back as the same double.
std::string RoundTrip(double value);

}  // namespace report
