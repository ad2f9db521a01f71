#version 330 core
// A chevron: two strokes from (-0.5s, +-0.4s) to (0.5s, 0) in the chevron plane.
in vec2 v_texcoord0;
in vec4 v_color0;
out vec4 bgfx_FragColor;
uniform vec4 u_flow_style;

float segmentDistance(vec2 p, vec2 a, vec2 b) {
  vec2 ab = b - a;
  float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-12), 0.0, 1.0);
  return length(p - (a + ab * t));
}

void main() {
  float s = u_flow_style.x;
  float w = u_flow_style.y;
  vec2 tip = vec2(0.5 * s, 0.0);
  float d = min(segmentDistance(v_texcoord0, vec2(-0.5 * s, 0.4 * s), tip),
                segmentDistance(v_texcoord0, vec2(-0.5 * s, -0.4 * s), tip));
  float alpha = v_color0.a * (1.0 - smoothstep(w - 0.5, w + 0.5, d));
  if (alpha <= 0.0) discard;
  bgfx_FragColor = vec4(v_color0.rgb, alpha);
}
