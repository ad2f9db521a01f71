#version 330 core
// A round marker of radius 1 in corner units with an anti-aliased rim one pixel wide.
in vec2 v_texcoord0;
in vec4 v_color0;
out vec4 bgfx_FragColor;
uniform vec4 u_marker_style;

void main() {
  float d = length(v_texcoord0);
  float coverage = 1.0 - smoothstep(1.0 - 1.0 / max(u_marker_style.x, 1.0), 1.0, d);
  if (coverage <= 0.0) discard;
  bgfx_FragColor = vec4(v_color0.rgb, v_color0.a * coverage);
}
