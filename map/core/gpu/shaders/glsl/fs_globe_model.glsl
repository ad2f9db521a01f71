#version 330 core
// Tank and reservoir models: a key, a fill and a sky light over the albedo, blended towards the
// selection colour by the selected amount.
in vec3 v_normal;
in vec2 v_texcoord0;
in vec2 v_heightSelected;
out vec4 bgfx_FragColor;
uniform sampler2D s_net_albedo;

void main() {
  vec4 albedo = texture(s_net_albedo, v_texcoord0);
  if (albedo.a <= 0.01) discard;
  vec3 n = normalize(v_normal);
  float key = max(dot(n, vec3(-0.3996006, -0.3196805, 0.8591413)), 0.0);
  float fill = max(dot(n, vec3(0.6530519, 0.4986942, 0.5699362)), 0.0);
  float hemisphere = clamp(n.z * 0.5 + 0.5, 0.0, 1.0);
  float specular = pow(max(dot(n, normalize(vec3(-0.3996006, -0.3196805, 1.8591413))), 0.0), 28.0);
  vec3 base = max(albedo.rgb, vec3(0.035)) *
                  (0.46 + 0.42 * key + 0.14 * fill + 0.10 * hemisphere +
                   clamp(v_heightSelected.x * 0.012, -0.02, 0.04)) +
              0.22 * specular;
  vec3 highlight = vec3(0.0, 0.745, 1.0) * (0.78 + 0.18 * key + 0.06 * hemisphere) + 0.0528 * specular;
  bgfx_FragColor = vec4(clamp(mix(base, highlight, clamp(v_heightSelected.y, 0.0, 1.0)), 0.0, 1.0), albedo.a);
}
