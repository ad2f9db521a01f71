#version 330 core
// Icon quads: corner times half extent in a_texcoord0, atlas position in a_texcoord1, render id
// and link-icon flag in a_texcoord2.
in vec2 a_position;
in vec2 a_texcoord0;
in vec2 a_texcoord1;
in vec2 a_texcoord2;
out vec4 v_color0;
out vec2 v_texcoord0;

uniform vec4 u_entity_node;
uniform vec4 u_entity_link;
uniform vec4 u_entity_options;
uniform vec4 u_network_camera;
uniform vec4 u_icon_style;
uniform vec4 u_network_pixel;
uniform sampler2D s_entity_nodes;
uniform sampler2D s_entity_links;
uniform sampler2D s_entity_palette;

uniform vec4 u_entity_mode;
uniform vec4 u_entity_colors[9];

// Style texels are 2048 to a row; render id r sits at column r mod 2048, row r div 2048.
vec4 entityTexel(sampler2D table, float renderId) {
  float row = floor(renderId * 0.00048828125);
  float column = renderId - row * 2048.0;
  return texelFetch(table, ivec2(int(column), int(row)), 0);
}

bool hasBit(float bits, int bit) { return (int(bits + 0.5) & bit) != 0; }

vec4 paletteEntry(sampler2D palette, float row, float index) {
  return vec4(texelFetch(palette, ivec2(int(index), int(row)), 0).rgb, 1.0);
}

float paletteIndex(vec4 range, float value) { return clamp(range.z + (value - range.x) * range.y, 0.0, 1.0) * 255.0; }

// State 0: the uniform colour; state 2 or no value: the no-value colour; else the palette row.
vec4 metricColour(sampler2D palette, float row, vec4 range, vec4 texel, vec4 uniformColour, vec4 noValue) {
  if (range.w < 0.5) return uniformColour;
  if (range.w > 1.5 || !hasBit(texel.z, 1)) return noValue;
  return paletteEntry(palette, row, floor(paletteIndex(range, texel.x) + 0.5));
}

vec4 diagnosticColour(float bits) {
  if (!hasBit(bits, 16)) return vec4(0.0);
  return hasBit(bits, 32) ? u_entity_colors[8] : u_entity_colors[7];
}

void main() {
  bool link = a_texcoord2.y > 0.5;
  vec4 texel = link ? entityTexel(s_entity_links, a_texcoord2.x) : entityTexel(s_entity_nodes, a_texcoord2.x);
  vec4 range = link ? u_entity_link : u_entity_node;
  vec4 colour = vec4(0.0);
  if (u_entity_options.y > 0.5 && !hasBit(texel.z, 4)) {
    colour = metricColour(s_entity_palette, link ? 1.0 : 0.0, range, texel, u_entity_colors[4], u_entity_colors[5]);
  }
  vec2 offset = colour.a < 0.001 ? vec2(0.0) : a_texcoord0 * u_icon_style.x;
  gl_Position = vec4(u_network_camera.xy + a_position * u_network_camera.zw + offset * u_network_pixel.xy, 0.0, 1.0);
  v_color0 = colour;
  v_texcoord0 = a_texcoord1;
}
