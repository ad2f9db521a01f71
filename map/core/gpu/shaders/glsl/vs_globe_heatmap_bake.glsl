#version 330 core
// A stamp's quad in one 256 x 256 cell of a page, cut at the cell border; u_heat_bake.y flips the
// rows so that page row 0 is sampled at v 0 on either frame buffer origin.
in vec2 a_position;
in vec4 a_texcoord0;
in vec4 a_color0;
in vec2 a_texcoord1;
uniform vec4 u_heat_bake;
out vec2 v_offset;
out vec4 v_color0;

void main() {
  float r = max(a_texcoord0.z, 1e-4);
  vec2 p = clamp(a_texcoord0.xy + a_position * r, 0.0, 256.0);
  vec2 page = (a_texcoord1 + p) / u_heat_bake.x;
  gl_Position = vec4(2.0 * page.x - 1.0, u_heat_bake.y * (1.0 - 2.0 * page.y), 0.0, 1.0);
  v_offset = (p - a_texcoord0.xy) / r;
  v_color0 = vec4(a_color0.rgb, a_texcoord0.w);
}
