// Values the tests of numeric fields use everywhere.
#pragma once

#include <limits>

namespace velto::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace velto::test
