#version 330 core
// Grey icon parts keep their shade; saturated parts take the entity colour.
in vec4 v_color0;
in vec2 v_texcoord0;
out vec4 bgfx_FragColor;
uniform sampler2D s_net_icons;

void main() {
  vec4 a = texture(s_net_icons, v_texcoord0);
  float coverage = v_color0.a * a.a;
  if (coverage <= 0.001) discard;
  vec3 icon = a.a > 0.001 ? a.rgb / a.a : vec3(0.0);
  float saturation = max(icon.r, max(icon.g, icon.b)) - min(icon.r, min(icon.g, icon.b));
  vec3 colour = mix(icon, v_color0.rgb, smoothstep(0.08, 0.20, saturation));
  bgfx_FragColor = vec4(colour * coverage, coverage);
}
