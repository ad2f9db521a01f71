#version 330 core
// The terrain stage with a second coordinate into the tile's heat map cell.
in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_normal;
uniform mat4 u_globe_view_proj;
uniform vec4 u_globe_tile;
uniform vec4 u_globe_origin;
uniform vec4 u_globe_light;
uniform vec4 u_globe_heatmap;
out vec2 v_texcoord0;
out vec2 v_texcoord1;
out vec3 v_normal;
out vec3 v_light;

void main() {
  gl_Position = u_globe_view_proj * vec4(a_position, 1.0);
  v_texcoord0 = u_globe_tile.xy + a_texcoord0 * u_globe_tile.zw;
  v_texcoord1 = u_globe_heatmap.xy + a_texcoord0 * u_globe_heatmap.zw;
  v_normal = a_normal.xyz * 2.0 - 1.0;
  vec3 up = normalize(a_position + u_globe_origin.xyz);
  vec3 east = vec3(-up.y, up.x, 0.0);
  float eastLength = length(east);
  east = eastLength > 1e-6 ? east / eastLength : vec3(1.0, 0.0, 0.0);
  vec3 north = cross(up, east);
  v_light = east * u_globe_light.x + north * u_globe_light.y + up * u_globe_light.z;
}
