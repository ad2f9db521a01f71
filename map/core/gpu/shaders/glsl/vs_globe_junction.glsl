#version 330 core
// Junction spheres as impostors: a quad covering the sphere's silhouette seen from the eye.
in vec3 a_position;
in vec2 a_texcoord1;
in vec4 a_color0;
in float a_texcoord2;
uniform mat4 u_net_view_proj;
uniform vec4 u_net_viewport;
uniform vec4 u_net_params;
uniform vec4 u_net_camera_right;
uniform vec4 u_net_camera_up;
uniform vec4 u_net_camera_eye;
out vec4 v_color0;
out vec2 v_corner;
out vec3 v_world;
flat out vec4 v_sphere;  // centre, radius
#include "globe_entity_style"

void main() {
  vec4 t = styleTexel(false, a_color0.x);
  if (styleBit(t.z, 4.0)) {
    v_color0 = styleBit(t.z, 5.0) ? u_entity_colors[8] : u_entity_colors[7];
  } else if (styleBit(t.z, 3.0)) {
    v_color0 = u_entity_colors[6];
  } else {
    v_color0 = nodeMetricColour(t);
  }
  if (styleBit(t.z, 2.0)) v_color0.a = 0.0;
  vec2 viewport = max(u_net_viewport.xy, vec2(1.0));
  vec3 centre = a_position;
  vec3 eye = u_net_camera_eye.xyz;
  float D = length(centre - eye);
  float radius = u_net_viewport.w >= 0.0
                     ? 2.0 * u_net_viewport.w * max(u_net_params.x, 1e-6) * 0.41421357 / viewport.y
                     : a_texcoord2;
  radius = clamp(radius, 0.0, 0.9999 * D);
  v_corner = a_texcoord1;
  v_sphere = vec4(centre, radius);
  if (v_color0.a < 0.001 || D <= 0.0) {
    v_world = centre;
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  vec3 view = (centre - eye) / D;
  vec3 right = u_net_camera_right.xyz - dot(u_net_camera_right.xyz, view) * view;
  right = length(right) > 1e-6 ? normalize(right) : normalize(cross(u_net_camera_up.xyz, view));
  vec3 up = u_net_camera_up.xyz - dot(u_net_camera_up.xyz, view) * view - dot(u_net_camera_up.xyz, right) * right;
  if (length(up) > 1e-6) {
    up = normalize(up);
  } else {
    up = normalize(cross(view, right));
    if (dot(up, u_net_camera_up.xyz) < 0.0) up = -up;
  }
  float extent = radius * D / sqrt(max(D * D - radius * radius, D * D * 1e-6));
  v_world = centre + (a_texcoord1.x * right + a_texcoord1.y * up) * extent;
  gl_Position = u_net_view_proj * vec4(v_world, 1.0);
}
