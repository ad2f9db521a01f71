#pragma once

// The unit of an emitter coefficient, Q = C · hⁿ: it depends on the display flow unit,
// the display pressure unit and the junction's own exponent n, so numeric editors carry
// it as a compound unit key "flow|pressure|exponent[|gravity]". Numbers in the key are
// written and read in the C notation whatever the process locale is. Pure functions;
// free of widgets so that the key decoder can be exercised on its own.

#include <velto/units/units.h>

#include <QByteArray>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace velto::app {

class EmitterCoefficientUnits {
public:
  struct Unit {
    QByteArray flowUnit;      // display unit of "volumetric_flow_rate"; not empty, no "|"
    QByteArray pressureUnit;  // display unit of "pressure_head"; not empty, no "|"
    double exponent = 0.5;
    double specificGravity = 1.0;

    bool operator==(const Unit&) const = default;
  };

  // A positive finite number in C notation: optional sign, digits with an optional
  // point, optional exponent; nothing may precede or follow it.
  static std::optional<double> parsePositiveReal(std::string_view text) {
    if (text.empty() || !looksLikeCNumber(text)) {
      return std::nullopt;
    }
    std::string_view digits = text;
    if (digits.front() == '+') {
      digits.remove_prefix(1);  // from_chars reads no plus sign
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value) ||
        value <= 0.0) {
      return std::nullopt;
    }
    return value;
  }

  static std::optional<Unit> decode(const QByteArray& key) {
    const std::string_view text(key.constData(), std::size_t(key.size()));
    if (text.empty()) {
      return std::nullopt;
    }
    const std::size_t first = text.find('|');
    if (first == std::string_view::npos || first + 1 == text.size()) {
      return std::nullopt;
    }
    const std::size_t second = text.find('|', first + 1);
    if (second == std::string_view::npos) {
      return std::nullopt;
    }
    const std::size_t third = text.find('|', second + 1);
    if (third != std::string_view::npos && text.find('|', third + 1) != std::string_view::npos) {
      return std::nullopt;
    }
    Unit unit;
    const std::string_view flow = text.substr(0, first);
    const std::string_view pressure = text.substr(first + 1, second - first - 1);
    const std::optional<double> exponent = parsePositiveReal(text.substr(
        second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1));
    if (flow.empty() || pressure.empty() || !exponent) {
      return std::nullopt;
    }
    unit.flowUnit = QByteArray(flow.data(), qsizetype(flow.size()));
    unit.pressureUnit = QByteArray(pressure.data(), qsizetype(pressure.size()));
    unit.exponent = *exponent;
    if (third != std::string_view::npos) {
      const std::optional<double> gravity = parsePositiveReal(text.substr(third + 1));
      if (!gravity) {
        return std::nullopt;
      }
      unit.specificGravity = *gravity;
    }
    return unit;
  }

  static std::optional<QByteArray> encode(const Unit& unit) {
    const auto positive = [](double value) { return std::isfinite(value) && value > 0.0; };
    if (unit.flowUnit.isEmpty() || unit.pressureUnit.isEmpty() || unit.flowUnit.contains('|') ||
        unit.pressureUnit.contains('|') || !positive(unit.exponent) || !positive(unit.specificGravity)) {
      return std::nullopt;
    }
    QByteArray key = unit.flowUnit + '|' + unit.pressureUnit + '|' + number(unit.exponent);
    if (unit.specificGravity != 1.0) {
      key += '|' + number(unit.specificGravity);
    }
    return key;
  }

  // The display value of one model unit (m3/h per m^n); nothing when a unit is not
  // allowed for its quantity or the result is not a positive finite number.
  static std::optional<double> flowAndHeadScale(const Unit& unit) {
    const std::string_view flowUnit(unit.flowUnit.constData(), std::size_t(unit.flowUnit.size()));
    const std::string_view pressureUnit(unit.pressureUnit.constData(), std::size_t(unit.pressureUnit.size()));
    const std::optional<double> flow =
        velto::units::convert("volumetric_flow_rate", 1.0, "m3/h", flowUnit, 1.0);
    const std::optional<double> head =
        velto::units::convert("pressure_head", 1.0, "m", pressureUnit, unit.specificGravity);
    const auto positive = [](const std::optional<double>& value) {
      return value && std::isfinite(*value) && *value > 0.0;
    };
    if (!positive(flow) || !positive(head) || !std::isfinite(unit.exponent) || unit.exponent <= 0.0) {
      return std::nullopt;
    }
    const double scale = *flow / std::pow(*head, unit.exponent);
    if (!std::isfinite(scale) || scale <= 0.0) {
      return std::nullopt;
    }
    return scale;
  }

  static std::optional<double> toDisplay(double value, const Unit& unit) {
    const std::optional<double> scale = flowAndHeadScale(unit);
    if (!scale || !std::isfinite(value) || !std::isfinite(value * *scale)) {
      return std::nullopt;
    }
    return value * *scale;
  }

private:
  static bool looksLikeCNumber(std::string_view text) {
    std::size_t at = 0;
    const auto digitsFrom = [&text, &at] {
      const std::size_t start = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
      }
      return at - start;
    };
    if (text[at] == '+' || text[at] == '-') {
      ++at;
    }
    std::size_t mantissaDigits = digitsFrom();
    if (at < text.size() && text[at] == '.') {
      ++at;
      mantissaDigits += digitsFrom();
    }
    if (mantissaDigits == 0) {
      return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
      }
      if (digitsFrom() == 0) {
        return false;
      }
    }
    return at == text.size();
  }

  // %.17g in the C locale, independent of the process locale.
  static QByteArray number(double value) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
    return QByteArray(buffer.data(), qsizetype(result.ptr - buffer.data()));
  }
};

}  // namespace velto::app
