#version 330 core
// Grey icon parts keep their shade; coloured parts take the entity colour.
in vec2 v_texcoord0;
in vec4 v_color0;
out vec4 bgfx_FragColor;
uniform sampler2D s_icon_atlas;

void main() {
  vec4 a = texture(s_icon_atlas, v_texcoord0);
  float alpha = v_color0.a * a.a;
  if (alpha <= 0.001) discard;
  vec3 c = a.rgb / max(a.a, 1e-6);
  float saturation = max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b));
  bgfx_FragColor = vec4(mix(c, v_color0.rgb, smoothstep(0.08, 0.2, saturation)), alpha);
}
