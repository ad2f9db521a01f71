#version 330 core
// The disc profile: full to the solid fraction, down to 128/255 at 7/16 of the rest, to 0 at the
// rim; premultiplied. A negative solid fraction clears the texel.
in vec2 v_offset;
in vec4 v_color0;
out vec4 bgfx_FragColor;

void main() {
  float w = v_color0.a;
  if (w < 0.0) {
    bgfx_FragColor = vec4(0.0);
    return;
  }
  float d = length(v_offset);
  if (d >= 1.0) {
    discard;
  }
  float s = clamp(w, 0.0, 0.9);
  float m = s + (1.0 - s) * 0.4375;
  const float knee = 128.0 / 255.0;
  float intensity = 1.0;
  if (d > m) {
    intensity = mix(knee, 0.0, (d - m) / max(1.0 - m, 1e-4));
  } else if (d > s) {
    intensity = mix(1.0, knee, (d - s) / max(m - s, 1e-4));
  }
  bgfx_FragColor = vec4(v_color0.rgb * intensity, intensity);
}
