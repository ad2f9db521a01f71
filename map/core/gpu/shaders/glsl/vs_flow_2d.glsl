#version 330 core
// Flow chevrons: unit direction in a_texcoord0, corner in a_texcoord1, chevron level and
// polyline length in a_texcoord2, render id in a_texcoord3.x.
in vec2 a_position;
in vec2 a_texcoord0;
in vec2 a_texcoord1;
in vec2 a_texcoord2;
in vec2 a_texcoord3;
out vec4 v_color0;
out vec2 v_texcoord0;

uniform vec4 u_entity_link;
uniform vec4 u_entity_options;
uniform vec4 u_network_camera;
uniform vec4 u_flow_style;
uniform vec4 u_flow_limits;
uniform vec4 u_network_pixel;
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
  vec4 texel = entityTexel(s_entity_links, a_texcoord3.x);
  float bits = texel.z;
  float direction = texel.y;
  vec2 d = a_texcoord0 * direction;
  vec2 e = a_texcoord1 * (0.5 * u_flow_style.x + u_flow_style.y + 1.0);
  float visible = clamp(a_texcoord2.x - u_flow_style.z + 1.0, 0.0, 1.0);
  visible *= a_texcoord2.y * u_flow_style.w >= u_flow_limits.x ? 1.0 : 0.0;
  visible *= abs(direction);
  visible *= (u_entity_options.z > 0.5 && !hasBit(bits, 4)) ? 1.0 : 0.0;
  vec2 offset = (d * e.x + vec2(-d.y, d.x) * e.y) * visible;
  // The chevron contrasts with the line it sits on.
  vec4 lineColour = hasBit(bits, 64) ? u_entity_colors[2] : u_entity_colors[1];
  lineColour = metricColour(s_entity_palette, 1.0, u_entity_link, texel, lineColour, u_entity_colors[3]);
  float luminance = dot(lineColour.rgb, vec3(0.2126, 0.7152, 0.0722));
  vec3 contrast = luminance >= 150.0 / 255.0 ? vec3(0.0) : vec3(1.0);
  gl_Position = vec4(u_network_camera.xy + a_position * u_network_camera.zw + offset * u_network_pixel.xy, 0.0, 1.0);
  v_color0 = vec4(contrast, min(visible, 1.0));
  v_texcoord0 = e;
}
