#pragma once

#include <string_view>

#include <QString>

namespace velto::units {

// What the user reads for unit codes and quantity keys. Pure functions, safe from
// any thread; the texts are not translated.
class UnitDisplayText {
public:
  // The symbol of a unit code: "m3/h" reads "m³/h", "kW.h" "kWh", "deg" "°";
  // "^n" exponents at the end or before "/" become superscripts. Codes without
  // such patterns come back unchanged.
  static QString symbol(QString code);

  // The display name of a quantity key ("pressure_head" reads
  // "Pressure / pressure head"). The key is Latin-1 text.
  static QString quantity(std::string_view key);
};

}  // namespace velto::units
