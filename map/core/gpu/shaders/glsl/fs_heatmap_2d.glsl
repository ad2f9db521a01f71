#version 330 core
// A radial heat stamp: full weight inside the solid core, falling linearly to one half at the
// middle ring and to nothing at the rim; premultiplied output.
in vec2 v_texcoord0;
in vec4 v_color0;
out vec4 bgfx_FragColor;
uniform vec4 u_heatmap_style;

void main() {
  float d = length(v_texcoord0);
  if (d >= 1.0) discard;
  float core = clamp(u_heatmap_style.y, 0.0, 0.9);
  float mid = core + (1.0 - core) * 0.4375;
  float weight = 1.0;
  if (d > mid) {
    weight = 0.5 * (1.0 - (d - mid) / (1.0 - mid));
  } else if (d > core) {
    weight = 1.0 - 0.5 * (d - core) / (mid - core);
  }
  float alpha = weight * clamp(u_heatmap_style.x, 0.0, 1.0) * v_color0.a;
  if (alpha <= 0.001) discard;
  bgfx_FragColor = vec4(v_color0.rgb * alpha, alpha);
}
