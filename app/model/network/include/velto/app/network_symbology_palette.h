#pragma once

#include <array>
#include <string_view>

#include <QColor>

namespace velto::app {

// The colour palettes of the network symbology and the heat map. The values
// are stored by their setting names, never by number.
enum class NetworkSymbologyPalette : int {
  Viridis = 0,
  Plasma = 1,
  Inferno = 2,
  Turbo = 3,
  CoolWarm = 4,
  Cividis = 5,
  Magma = 6,
  Batlow = 7,
  RedBlue = 8,
};

inline constexpr int networkSymbologyPaletteCount = 9;

// The name a palette is stored under ("viridis", "cool_warm", ...); empty for a
// value outside the enumeration.
constexpr std::string_view networkSymbologyPaletteSettingName(NetworkSymbologyPalette palette) {
  constexpr std::array<std::string_view, networkSymbologyPaletteCount> names{
      "viridis", "plasma", "inferno", "turbo", "cool_warm", "cividis", "magma", "batlow", "red_blue"};
  const int index = static_cast<int>(palette);
  return index >= 0 && index < networkSymbologyPaletteCount ? names[static_cast<std::size_t>(index)]
                                                            : std::string_view();
}

using NetworkSymbologyPaletteStops = std::array<QColor, 7>;

// The palette's seven colour stops from the low end (stop 0) to the high end (stop 6); stop k
// sits at k/6. A value outside the enumeration gives the Viridis stops. The arrays live for
// the program's lifetime.
inline const NetworkSymbologyPaletteStops& networkSymbologyPaletteColors(NetworkSymbologyPalette palette) {
  static const std::array<NetworkSymbologyPaletteStops, networkSymbologyPaletteCount> stops = [] {
    constexpr std::array<std::array<const char*, 7>, networkSymbologyPaletteCount> texts{{
        {"#440154", "#443983", "#31688e", "#21918c", "#35b779", "#90d743", "#fde725"},  // Viridis
        {"#0d0887", "#5b02a3", "#9a179b", "#cb4679", "#ed7953", "#fbad24", "#f0f921"},  // Plasma
        {"#000004", "#320a5e", "#781c6d", "#bb3754", "#ed6925", "#fbb61a", "#fcffa4"},  // Inferno
        {"#30123b", "#4662d7", "#35b779", "#a4fc3c", "#f9ba38", "#e85d1f", "#7a0403"},  // Turbo
        {"#3b4cc0", "#688aef", "#b5cdfa", "#dddddd", "#f6bfa6", "#dc6a4f", "#b40426"},  // Cool/Warm
        {"#00224e", "#2a3f6d", "#575d6d", "#7d7c78", "#a59c74", "#d2c060", "#fee838"},  // Cividis
        {"#000004", "#2c115f", "#721f81", "#b73779", "#f1605d", "#feb078", "#fcfdbf"},  // Magma
        {"#011959", "#144d62", "#3c6d56", "#828231", "#d29343", "#fdac9e", "#faccfa"},  // Batlow
        {"#67001f", "#c94741", "#f7b799", "#f6f7f7", "#a7d0e4", "#3783bb", "#053061"},  // Red/Blue
    }};
    std::array<NetworkSymbologyPaletteStops, networkSymbologyPaletteCount> colors;
    for (std::size_t p = 0; p < texts.size(); ++p) {
      for (std::size_t k = 0; k < 7; ++k) {
        colors[p][k] = QColor(QLatin1String(texts[p][k]));
      }
    }
    return colors;
  }();
  const int index = static_cast<int>(palette);
  return stops[index >= 0 && index < networkSymbologyPaletteCount ? static_cast<std::size_t>(index) : 0];
}

}  // namespace velto::app
