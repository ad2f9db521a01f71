// The entity style of the globe network programs: uniforms, style texels and metric colours.
uniform vec4 u_entity_mode;
uniform vec4 u_entity_colors[9];
uniform vec4 u_entity_node;
uniform vec4 u_entity_link;
uniform vec4 u_entity_options;
uniform sampler2D s_entity_nodes;
uniform sampler2D s_entity_links;
uniform sampler2D s_entity_palette;

// Style texels are 2048 to a row; render id r sits at column r mod 2048, row r div 2048.
vec4 styleTexel(bool links, float renderId) {
  float row = floor(renderId / 2048.0);
  ivec2 at = ivec2(int(renderId - row * 2048.0), int(row));
  return links ? texelFetch(s_entity_links, at, 0) : texelFetch(s_entity_nodes, at, 0);
}

bool styleBit(float bits, float bit) { return mod(floor(bits / exp2(bit) + 0.0001), 2.0) > 0.5; }

// The fixed, no-value or palette colour of a node (row 0) or link (row 1) entry.
vec4 metricColour(bool links, vec4 t, vec4 fixedColour, vec4 noValue) {
  vec4 range = links ? u_entity_link : u_entity_node;
  if (range.w < 0.5) return fixedColour;
  if (range.w > 1.5 || !styleBit(t.z, 0.0)) return noValue;
  float index = floor(clamp(range.z + (t.x - range.x) * range.y, 0.0, 1.0) * 255.0 + 0.5);
  return vec4(texelFetch(s_entity_palette, ivec2(int(index), links ? 1 : 0), 0).rgb, 1.0);
}

vec4 nodeMetricColour(vec4 t) { return metricColour(false, t, u_entity_colors[0], u_entity_colors[3]); }
vec4 linkMetricColour(vec4 t) {
  return metricColour(true, t, styleBit(t.z, 6.0) ? u_entity_colors[2] : u_entity_colors[1], u_entity_colors[3]);
}
