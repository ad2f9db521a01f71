#version 330 core
// Node quads around the node centre, sized in pixels or metres.
in vec3 a_position;
in vec2 a_texcoord1;
in vec4 a_color0;
in float a_texcoord2;
in float a_texcoord4;
uniform mat4 u_net_view_proj;
uniform vec4 u_net_viewport;
uniform vec4 u_net_camera_right;
out vec4 v_color0;
out vec2 v_corner;
#include "globe_entity_style"

void main() {
  if (abs(u_entity_mode.x - 1.0) <= 0.5) {
    vec4 t = styleTexel(false, a_color0.x);
    v_color0 = nodeMetricColour(t);
    bool hidden = styleBit(t.z, 2.0) || (styleBit(t.z, 6.0) && u_entity_options.x < 0.5) ||
                  (u_entity_options.y > 0.5 && styleBit(t.z, 7.0));
    if (hidden) v_color0.a = 0.0;
  } else {
    v_color0 = a_color0;
  }
  vec2 viewport = max(u_net_viewport.xy, vec2(1.0));
  vec4 clip = u_net_view_proj * vec4(a_position, 1.0);
  v_corner = a_texcoord1;
  if (v_color0.a < 0.001 || clip.w <= 1e-6) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  float r;
  if (u_net_viewport.w >= 0.0) {
    r = u_net_viewport.w;
  } else {
    vec3 axis = a_texcoord4 > 0.5 ? u_net_camera_right.xyz : vec3(1.0, 0.0, 0.0);
    vec4 sideClip = u_net_view_proj * vec4(a_position + axis * -u_net_viewport.w, 1.0);
    r = length((sideClip.xy / sideClip.w - clip.xy / clip.w) * 0.5 * viewport);
  }
  vec2 offsetPx = a_texcoord1 * max(r + a_texcoord2, 0.0);
  clip.xy += offsetPx / (0.5 * viewport) * clip.w;
  gl_Position = clip;
}
