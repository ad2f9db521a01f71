#version 330 core
// Pipe ribbons: each piece widened across the screen from both ends; colour from the entity style
// or the vertex.
#include "globe_ribbon"
#include "globe_entity_style"

void main() {
  if (abs(u_entity_mode.x - 1.0) <= 0.5) {
    bool links = a_color0.y > 0.5;
    vec4 t = styleTexel(links, a_color0.x);
    v_color0 = links ? linkMetricColour(t) : nodeMetricColour(t);
    if (styleBit(t.z, 2.0)) v_color0.a = 0.0;
  } else {
    v_color0 = a_color0;
  }
  emitRibbon(a_position, a_texcoord0, false);
}
