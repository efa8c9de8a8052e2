#pragma once
#include <string>

namespace sortbench {

// The ten-character time field "##.#######" of the results column, for
// seconds >= 0: rounded to seven decimals, an exact half of the last decimal
// left as it is. From 100 seconds on, the value is scaled into two integer
// digits and followed by "%e+" and the power of ten. Every finite magnitude is
// rounded exactly, from the double's own binary value. Infinity prints as
// "  Infinity" and NaN as "       NaN", each filling the ten positions.
std::string FormatElapsed(double seconds);

}  // namespace sortbench
