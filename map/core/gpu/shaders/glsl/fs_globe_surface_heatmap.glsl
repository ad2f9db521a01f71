#version 330 core
// The shaded terrain with the premultiplied heat map texel composited over it.
in vec2 v_texcoord0;
in vec2 v_texcoord1;
in vec3 v_normal;
in vec3 v_light;
uniform sampler2D s_globe_tile;
uniform sampler2D s_globe_heatmap;
uniform vec4 u_globe_background;
uniform vec4 u_globe_shading;
uniform vec4 u_globe_heatmap_style;
out vec4 bgfx_FragColor;

void main() {
  vec3 c = mix(texture(s_globe_tile, v_texcoord0).rgb, u_globe_background.rgb, u_globe_background.a);
  float strength = clamp(u_globe_shading.x, 0.0, 1.0);
  float factor = 1.0;
  if (strength > 0.0) {
    float lit = max(dot(normalize(v_normal), normalize(v_light)), 0.0) / max(u_globe_shading.y, 0.001);
    factor = mix(1.0, lit, strength);
  }
  vec4 h = texture(s_globe_heatmap, v_texcoord1);
  float k = clamp(u_globe_heatmap_style.x, 0.0, 1.0);
  bgfx_FragColor = vec4(c * factor * (1.0 - h.a * k) + h.rgb * k, 1.0);
}
