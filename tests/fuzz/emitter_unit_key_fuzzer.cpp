// Feeds arbitrary bytes to the decoder of emitter coefficient unit keys. Nothing may crash;
// a decoded unit is valid, encodes again, and that key decodes to the same unit bit for bit.

#include <velto/app/widgets/emitter_coefficient_units.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velto::app::EmitterCoefficientUnits;
  const QByteArray key(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<EmitterCoefficientUnits::Unit> unit = EmitterCoefficientUnits::decode(key);
  if (!unit) {
    return 0;
  }
  check(!unit->flowUnit.isEmpty() && !unit->pressureUnit.isEmpty());
  check(std::isfinite(unit->exponent) && unit->exponent > 0.0);
  check(std::isfinite(unit->specificGravity) && unit->specificGravity > 0.0);
  const std::optional<QByteArray> encoded = EmitterCoefficientUnits::encode(*unit);
  check(encoded.has_value());
  const std::optional<EmitterCoefficientUnits::Unit> again = EmitterCoefficientUnits::decode(*encoded);
  check(again.has_value() && again->flowUnit == unit->flowUnit && again->pressureUnit == unit->pressureUnit);
  check(std::memcmp(&again->exponent, &unit->exponent, sizeof(double)) == 0);
  check(std::memcmp(&again->specificGravity, &unit->specificGravity, sizeof(double)) == 0);
  (void)EmitterCoefficientUnits::flowAndHeadScale(*unit);
  return 0;
}
