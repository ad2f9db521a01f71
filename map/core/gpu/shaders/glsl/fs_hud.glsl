#version 330 core
// Premultiplied atlas colour times the premultiplied vertex colour: solid fills sample the white
// texel, white text takes its tint.
in vec4 v_color0;
in vec2 v_texcoord0;
out vec4 bgfx_FragColor;
uniform sampler2D s_hud_atlas;

void main() {
  bgfx_FragColor = texture(s_hud_atlas, v_texcoord0) * v_color0;
}
