#version 330 core
// One triangle over the clip square; each pixel's view ray from the camera's axes.
in vec2 a_position;
uniform vec4 u_sky_forward;
uniform vec4 u_sky_right;
uniform vec4 u_sky_up;
out vec3 v_ray;

void main() {
  gl_Position = vec4(a_position, 0.0, 1.0);
  v_ray = u_sky_forward.xyz + u_sky_right.xyz * a_position.x + u_sky_up.xyz * a_position.y;
}
