#version 330 core
// Glyph coverage from the distance atlas (0.5 on the outline, ±8 texels over the byte range)
// with an antialiasing ramp one device pixel wide at any size, and a halo band around it.
in vec4 v_color0;
in vec2 v_texcoord0;
out vec4 bgfx_FragColor;
uniform vec4 u_label_halo;
uniform vec4 u_label_params;  // halo width in device pixels, distance span, bias
uniform vec4 u_label_atlas;   // texture size in texels
uniform sampler2D s_label_sdf;

void main() {
  vec2 p = v_texcoord0 * u_label_atlas.xy;
  float f = max(0.5 * (fwidth(p.x) + fwidth(p.y)), 0.0001);
  float d = (texture(s_label_sdf, v_texcoord0).r - 0.5) * 2.0 * u_label_params.y / f + u_label_params.z;
  vec4 fill = v_color0 * clamp(d + 0.5, 0.0, 1.0);
  vec4 halo = u_label_halo * clamp(d + u_label_params.x + 0.5, 0.0, 1.0) * v_color0.a;
  bgfx_FragColor = fill + halo * (1.0 - fill.a);
}
