// The ribbon pieces of the globe network programs (pipes and flow strokes), widened on screen.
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
