#version 330 core
// Flow strokes: shown only while the link's current direction is the one they were built for,
// lifted towards the eye so that they lie on top of the pipe.
in vec3 a_position;
in vec3 a_texcoord0;
in vec2 a_texcoord1;
in vec4 a_color0;
in float a_texcoord2;
in vec3 a_texcoord3;
uniform mat4 u_net_view_proj;
uniform vec4 u_net_viewport;
uniform vec4 u_net_params;
uniform vec4 u_net_camera_eye;
out vec4 v_color0;
noperspective out vec4 v_segment;  // along and across in pixels, segment length, half-width

vec2 netViewport() { return max(u_net_viewport.xy, vec2(1.0)); }
vec2 screenPixels(vec4 clip) { return clip.xy / clip.w * 0.5 * netViewport(); }

// The quad corner of a ribbon piece from start to end, widened on screen; the corner's along
// value picks the end.
void emitRibbon(vec3 startPoint, vec3 endPoint, bool xyPerpendicularOnly) {
  float along = a_texcoord1.x;
  float side = a_texcoord1.y;
  vec4 startClip = u_net_view_proj * vec4(startPoint, 1.0);
  vec4 endClip = u_net_view_proj * vec4(endPoint, 1.0);
  if (v_color0.a < 0.001 || startClip.w <= 1e-6 || endClip.w <= 1e-6) {
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    v_segment = vec4(0.0);
    return;
  }
  vec2 d = screenPixels(endClip) - screenPixels(startClip);
  float segmentLength = length(d);
  vec2 dir = segmentLength < 0.0001 ? vec2(1.0, 0.0) : d / segmentLength;
  vec2 n = vec2(-dir.y, dir.x);
  float halfWidth;
  if (u_net_viewport.z >= 0.0) {
    halfWidth = max(u_net_viewport.z + a_texcoord2, 0.0);
  } else {
    float metres = -u_net_viewport.z;
    vec3 middle = 0.5 * (startPoint + endPoint);
    vec4 middleClip = u_net_view_proj * vec4(middle, 1.0);
    vec3 width = xyPerpendicularOnly ? vec3(0.0) : a_texcoord3;
    float h;
    if (length(width) > 1e-6) {
      vec4 sideClip = u_net_view_proj * vec4(middle + normalize(width) * metres, 1.0);
      h = abs(dot(screenPixels(sideClip) - screenPixels(middleClip), n));
    } else {
      vec3 piece = endPoint - startPoint;
      vec3 perpendicular = vec3(-piece.y, piece.x, 0.0);
      perpendicular = length(perpendicular) > 1e-6 ? normalize(perpendicular) : vec3(1.0, 0.0, 0.0);
      vec4 sideClip = u_net_view_proj * vec4(middle + perpendicular * metres, 1.0);
      h = length(screenPixels(sideClip) - screenPixels(middleClip));
    }
    halfWidth = a_texcoord2 < 0.0 ? -a_texcoord2 : max(h + a_texcoord2, 0.0);
  }
  float e = halfWidth + 1.0;
  vec4 clip = mix(startClip, endClip, along);
  vec2 offsetPx = dir * (along < 0.5 ? -e : e) + n * side * e;
  clip.xy += offsetPx / (0.5 * netViewport()) * clip.w;
  gl_Position = clip;
  v_segment = vec4(along < 0.5 ? -e : segmentLength + e, side * e, segmentLength, halfWidth);
}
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

vec3 liftedTowardsEye(vec3 p) {
  vec4 clip = u_net_view_proj * vec4(p, 1.0);
  float lift = abs(clip.w) * 0.8284271 / netViewport().y * 8.0;
  vec3 toEye = u_net_camera_eye.xyz - p;
  return length(toEye) > 1e-6 ? p + normalize(toEye) * lift : p;
}

void main() {
  vec4 t = styleTexel(true, a_color0.x);
  vec4 metric = linkMetricColour(t);
  float luminance = dot(metric.rgb, vec3(0.2126, 0.7152, 0.0722));
  vec3 stroke = luminance >= 0.5882353 ? vec3(0.0) : vec3(1.0);
  float shown = abs(t.y - a_color0.z) <= 0.5 ? abs(t.y) : 0.0;
  v_color0 = vec4(stroke, u_entity_options.z * (styleBit(t.z, 2.0) ? 0.0 : 1.0) * shown);
  emitRibbon(liftedTowardsEye(a_position), liftedTowardsEye(a_texcoord0), true);
}
