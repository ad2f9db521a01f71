#version 330 core
// Imagery blended toward the background, then hill-shaded; a strength of 0 leaves the imagery
// exactly as sampled.
in vec2 v_texcoord0;
in vec3 v_normal;
in vec3 v_light;
uniform sampler2D s_globe_tile;
uniform vec4 u_globe_background;
uniform vec4 u_globe_shading;
out vec4 bgfx_FragColor;

void main() {
  vec3 c = mix(texture(s_globe_tile, v_texcoord0).rgb, u_globe_background.rgb, u_globe_background.a);
  float strength = clamp(u_globe_shading.x, 0.0, 1.0);
  float factor = 1.0;
  if (strength > 0.0) {
    float lit = max(dot(normalize(v_normal), normalize(v_light)), 0.0) / max(u_globe_shading.y, 0.001);
    factor = mix(1.0, lit, strength);
  }
  bgfx_FragColor = vec4(c * factor, 1.0);
}
