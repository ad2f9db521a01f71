#pragma once

// The four label switches of the 2D map, set by the map's navigation panel.

namespace velto::map {

struct MapLabelSettings {
  bool showNodeIds = false;     // the text id of every junction, reservoir, tank and demand point
  bool showLinkIds = false;     // the text id of every pipe, pump and valve
  bool showNodeValues = false;  // the value of the node metric the map is coloured by
  bool showLinkValues = false;  // the value of the link metric the map is coloured by

  bool any() const { return showNodeIds || showLinkIds || showNodeValues || showLinkValues; }
  friend bool operator==(const MapLabelSettings&, const MapLabelSettings&) = default;
};

}  // namespace velto::map
