#version 330 core
// Flow strokes: shown only while the link's current direction is the one they were built for,
// lifted towards the eye so that they lie on top of the pipe.
#include "globe_ribbon"
#include "globe_entity_style"

vec3 liftedTowardsEye(vec3 p) {
  vec4 clip = u_net_view_proj * vec4(p, 1.0);
  float lift = abs(clip.w) * 0.8284271 / netViewport().y * 8.0;
  vec3 toEye = u_net_camera_eye.xyz - p;
  return length(toEye) > 1e-6 ? p + normalize(toEye) * lift : p;
}

void main() {
  vec4 t = styleTexel(true, a_color0.x);
  vec4 metric = linkMetricColour(t);
  float luminance = dot(metric.rgb, vec3(0.2126, 0.7152, 0.0722));
  vec3 stroke = luminance >= 0.5882353 ? vec3(0.0) : vec3(1.0);
  float shown = abs(t.y - a_color0.z) <= 0.5 ? abs(t.y) : 0.0;
  v_color0 = vec4(stroke, u_entity_options.z * (styleBit(t.z, 2.0) ? 0.0 : 1.0) * shown);
  emitRibbon(liftedTowardsEye(a_position), liftedTowardsEye(a_texcoord0), true);
}
