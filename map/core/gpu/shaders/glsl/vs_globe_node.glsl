#version 330 core
// Node quads around the node centre, sized in pixels or metres.
in vec3 a_position;
in vec2 a_texcoord1;
in vec4 a_color0;
in float a_texcoord2;
in float a_texcoord4;
uniform mat4 u_net_view_proj;
uniform vec4 u_net_viewport;
uniform vec4 u_net_camera_right;
out vec4 v_color0;
out vec2 v_corner;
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

void main() {
  if (abs(u_entity_mode.x - 1.0) <= 0.5) {
    vec4 t = styleTexel(false, a_color0.x);
    v_color0 = nodeMetricColour(t);
    bool hidden = styleBit(t.z, 2.0) || (styleBit(t.z, 6.0) && u_entity_options.x < 0.5) ||
                  (u_entity_options.y > 0.5 && styleBit(t.z, 7.0));
    if (hidden) v_color0.a = 0.0;
  } else {
    v_color0 = a_color0;
  }
  vec2 viewport = max(u_net_viewport.xy, vec2(1.0));
  vec4 clip = u_net_view_proj * vec4(a_position, 1.0);
  v_corner = a_texcoord1;
  if (v_color0.a < 0.001 || clip.w <= 1e-6) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  float r;
  if (u_net_viewport.w >= 0.0) {
    r = u_net_viewport.w;
  } else {
    vec3 axis = a_texcoord4 > 0.5 ? u_net_camera_right.xyz : vec3(1.0, 0.0, 0.0);
    vec4 sideClip = u_net_view_proj * vec4(a_position + axis * -u_net_viewport.w, 1.0);
    r = length((sideClip.xy / sideClip.w - clip.xy / clip.w) * 0.5 * viewport);
  }
  vec2 offsetPx = a_texcoord1 * max(r + a_texcoord2, 0.0);
  clip.xy += offsetPx / (0.5 * viewport) * clip.w;
  gl_Position = clip;
}
