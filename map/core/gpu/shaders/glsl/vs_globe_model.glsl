#version 330 core
// Tank and reservoir models.
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texcoord5;
in float a_texcoord2;
uniform mat4 u_net_view_proj;
out vec3 v_normal;
out vec2 v_texcoord0;
out vec2 v_heightSelected;

void main() {
  gl_Position = u_net_view_proj * vec4(a_position, 1.0);
  v_normal = normalize(a_normal);
  v_texcoord0 = a_texcoord5;
  v_heightSelected = vec2(a_position.z, a_texcoord2);
}
