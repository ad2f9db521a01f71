#version 330 core
// The opaque tile colour, faded towards the background by its alpha.
in vec2 v_texcoord0;
out vec4 bgfx_FragColor;
uniform vec4 u_imagery_background;
uniform sampler2D s_tile;

void main() {
  vec3 tile = texture(s_tile, v_texcoord0).rgb;
  bgfx_FragColor = vec4(mix(tile, u_imagery_background.rgb, u_imagery_background.a), 1.0);
}
