#version 330 core
// Buried pipe stretches: the ribbon in 7-pixel dashes, faded.
in vec4 v_color0;
noperspective in vec4 v_segment;
out vec4 bgfx_FragColor;

// Coverage of the capsule around the segment, the edge smoothed over a pixel.
float capsuleCoverage() {
  float halfWidth = v_segment.w;
  if (halfWidth <= 0.0) discard;
  float along = clamp(v_segment.x, 0.0, v_segment.z);
  float distance = length(vec2(v_segment.x - along, v_segment.y));
  float f = max(fwidth(distance), 0.5);
  return v_color0.a * (1.0 - smoothstep(halfWidth - f, halfWidth + f, distance));
}

void main() {
  if (mod(floor((v_segment.x + 2.0) / 7.0), 2.0) > 0.5) discard;
  float coverage = capsuleCoverage() * 0.62;
  if (coverage <= 0.001) discard;
  bgfx_FragColor = vec4(v_color0.rgb * coverage, coverage);
}
