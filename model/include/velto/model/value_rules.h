#pragma once

// The rules a single number of a model record can be held to, written once. The model's value
// validation, the run's network validator and the network builder all judge values with these
// functions, so a value that passes a rule in one place passes it in every place; which rule a
// field gets in each place is that place's choice (the store keeps what can be edited, the run
// refuses what the solver cannot take). Each place words its own message.

#include <QtGlobal>

#include <limits>

namespace velto::model::value_rules {

// NaN and both infinities are not finite (a NaN fails every comparison below).
inline bool finite(double value) {
  return value >= -std::numeric_limits<double>::max() && value <= std::numeric_limits<double>::max();
}

inline bool atLeast(double value, double minimum) {
  return finite(value) && value >= minimum;
}

inline bool nonNegative(double value) {
  return atLeast(value, 0.0);
}

// -0 is not positive.
inline bool positive(double value) {
  return finite(value) && value > 0.0;
}

// Both bounds are accepted.
inline bool between(double value, double minimum, double maximum) {
  return finite(value) && value >= minimum && value <= maximum;
}

// Above 0, up to and including 100.
inline bool percentage(double value) {
  return finite(value) && value > 0.0 && value <= 100.0;
}

inline bool longitudeDeg(double value) {
  return between(value, -180.0, 180.0);
}

inline bool latitudeDeg(double value) {
  return between(value, -90.0, 90.0);
}

// The solver takes only zero-order and first-order wall reactions.
inline bool wallReactionOrder(double order) {
  return order == 0.0 || order == 1.0;
}

inline constexpr quint64 kSecondsPerDay = 86400;

inline bool timeOfDay(quint64 seconds) {
  return seconds < kSecondsPerDay;
}

// A rule premise compares the clock with a time up to the end of the day: CLOCKTIME < 24:00 is a
// premise input files state, and the engine reads 24 as 24:00.
inline bool premiseTimeOfDay(quint64 seconds) {
  return seconds <= kSecondsPerDay;
}

}  // namespace velto::model::value_rules
