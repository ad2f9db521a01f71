#pragma once

#include <cmath>

namespace velto::map {

// Degrees to radians and back, for the trigonometry of the globe and the view.
inline constexpr double kDegToRad = M_PI / 180.0;
inline constexpr double kRadToDeg = 180.0 / M_PI;

}  // namespace velto::map
