#version 330 core
// Line quads: the other end of the segment in a_texcoord0, side and render id in a_texcoord1.
in vec2 a_position;
in vec2 a_texcoord0;
in vec2 a_texcoord1;
out vec4 v_color0;

uniform vec4 u_entity_node;
uniform vec4 u_entity_link;
uniform vec4 u_entity_options;
uniform vec4 u_network_camera;
uniform vec4 u_line_style;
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
  bool links = u_entity_mode.y > 0.5;
  vec4 texel = links ? entityTexel(s_entity_links, a_texcoord1.y) : entityTexel(s_entity_nodes, a_texcoord1.y);
  float bits = texel.z;
  float mode = u_entity_mode.x;
  vec4 colour;
  if (mode > 1.5 && mode < 2.5) {
    colour = u_entity_colors[6];
  } else if (mode > 2.5 && mode < 3.5) {
    colour = diagnosticColour(bits);
  } else if (hasBit(bits, 4)) {
    colour = vec4(0.0);
  } else if (links) {
    vec4 uniformColour = hasBit(bits, 64) ? u_entity_colors[2] : u_entity_colors[1];
    colour = metricColour(s_entity_palette, 1.0, u_entity_link, texel, uniformColour, u_entity_colors[3]);
  } else {
    bool invisible = (hasBit(bits, 64) && u_entity_options.x < 0.5) || (hasBit(bits, 128) && u_entity_options.y > 0.5);
    colour = invisible ? vec4(0.0)
                       : metricColour(s_entity_palette, 0.0, u_entity_node, texel, u_entity_colors[0], u_entity_colors[3]);
  }
  vec2 delta = a_texcoord0 - a_position;
  vec2 d = dot(delta, delta) > 0.0 ? normalize(delta) : vec2(1.0, 0.0);
  vec2 offset = vec2(-d.y, d.x) * a_texcoord1.x * u_line_style.x - d * u_line_style.y;
  if (colour.a < 0.001) offset = vec2(0.0);
  gl_Position = vec4(u_network_camera.xy + a_position * u_network_camera.zw + offset * u_network_pixel.xy, 0.0, 1.0);
  v_color0 = colour;
}
