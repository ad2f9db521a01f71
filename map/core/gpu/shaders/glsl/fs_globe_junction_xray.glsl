#version 330 core
// Buried junctions: the disk in a 3-pixel checkerboard, faded, without depth.
in vec4 v_color0;
in vec2 v_corner;
in vec3 v_world;
flat in vec4 v_sphere;
out vec4 bgfx_FragColor;

float diskCoverage() {
  float r = length(v_corner);
  float f = max(fwidth(r), 0.0001);
  return v_color0.a * (1.0 - smoothstep(1.0 - f, 1.0 + f, r));
}

void main() {
  vec2 cell = floor(gl_FragCoord.xy / 3.0);
  if (mod(cell.x + cell.y, 2.0) > 0.5) discard;
  float coverage = diskCoverage() * 0.62;
  if (coverage <= 0.001) discard;
  bgfx_FragColor = vec4(v_color0.rgb * coverage, coverage);
}
