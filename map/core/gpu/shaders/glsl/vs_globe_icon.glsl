#version 330 core
// Icons around their anchor, sized in pixels at the orbit distance (following perspective) or in
// metres.
in vec3 a_position;
in vec2 a_texcoord1;
in vec2 a_texcoord5;
in vec4 a_color0;
uniform mat4 u_net_view_proj;
uniform vec4 u_net_viewport;
uniform vec4 u_net_params;
out vec4 v_color0;
out vec2 v_texcoord0;
#include "globe_entity_style"

void main() {
  bool links = a_color0.y > 0.5;
  vec4 t = styleTexel(links, a_color0.x);
  v_color0 = metricColour(links, t, u_entity_colors[4], u_entity_colors[5]);
  if (u_entity_mode.z > 0.5 && styleBit(t.z, 3.0)) v_color0 = u_entity_colors[6];
  if (u_entity_options.y < 0.5 || styleBit(t.z, 2.0)) v_color0.a = 0.0;
  v_texcoord0 = a_texcoord5;
  vec2 viewport = max(u_net_viewport.xy, vec2(1.0));
  vec4 clip = u_net_view_proj * vec4(a_position, 1.0);
  if (v_color0.a < 0.001 || clip.w <= 1e-6) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  float w = max(abs(clip.w), 1e-6);
  float size = u_net_params.y < 0.0 ? -u_net_params.y * viewport.y / (w * 0.8284271)
                                    : u_net_params.y * max(u_net_params.x, 1e-6) / w;
  clip.xy += a_texcoord1 * size / (0.5 * viewport) * clip.w;
  gl_Position = clip;
}
