#version 330 core
// Logical pixels, origin top-left and y downwards, to clip space; a viewport under 1 counts as 1.
in vec2 a_position;
in vec4 a_color0;
in vec2 a_texcoord0;
out vec4 v_color0;
out vec2 v_texcoord0;
uniform vec4 u_hud_viewport;

void main() {
  vec2 v = max(u_hud_viewport.xy, vec2(1.0));
  gl_Position = vec4(a_position.x / v.x * 2.0 - 1.0, 1.0 - a_position.y / v.y * 2.0, 0.0, 1.0);
  v_color0 = a_color0;
  v_texcoord0 = a_texcoord0;
}
