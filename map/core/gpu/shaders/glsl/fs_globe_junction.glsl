#version 330 core
// Junction spheres: the eye ray meets the sphere, whose depth is written so that spheres cut pipes
// and terrain.
uniform mat4 u_net_view_proj;
uniform vec4 u_net_params;
uniform vec4 u_net_camera_eye;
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
  float coverage = diskCoverage();
  vec3 eye = u_net_camera_eye.xyz;
  vec3 ray = normalize(v_world - eye);
  vec3 toCentre = eye - v_sphere.xyz;
  float b = dot(ray, toCentre);
  float c = dot(toCentre, toCentre) - v_sphere.w * v_sphere.w;
  float root = sqrt(max(b * b - c, 0.0));
  float distance = -b - root;
  if (distance < 0.0) distance = -b + root;
  if (distance < 0.0 || coverage <= 0.0 || v_sphere.w <= 0.0) discard;
  vec4 hit = u_net_view_proj * vec4(eye + ray * distance, 1.0);
  gl_FragDepth = clamp(hit.z / hit.w * u_net_params.z + u_net_params.w, 0.0, 1.0);
  if (coverage <= 0.001) discard;
  bgfx_FragColor = vec4(v_color0.rgb * coverage, coverage);
}
