#version 330 core
in vec3 a_position;
uniform mat4 u_globe_view_proj;

void main() {
  gl_Position = u_globe_view_proj * vec4(a_position, 1.0);
}
