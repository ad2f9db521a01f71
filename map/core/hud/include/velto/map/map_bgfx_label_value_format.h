#pragma once

// How a stored metric value is shown on a map label: the linear transform from model units to
// the display units the legend uses (displayed = stored x scale + offset).

namespace velto::map {

struct MapBgfxLabelValueFormat {
  bool valid = false;   // the transform was computed; labels show no value otherwise
  double scale = 1.0;   // display value per model value
  double offset = 0.0;  // display value of model value 0
};

}  // namespace velto::map
