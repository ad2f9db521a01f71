#version 330 core
// Round node markers inside their quads.
in vec4 v_color0;
in vec2 v_corner;
out vec4 bgfx_FragColor;

void main() {
  float r2 = dot(v_corner, v_corner);
  float f = max(fwidth(r2), 0.0001);
  float coverage = v_color0.a * (1.0 - smoothstep(1.0 - f, 1.0 + f, r2));
  if (coverage <= 0.001) discard;
  bgfx_FragColor = vec4(v_color0.rgb * coverage, coverage);
}
