#version 330 core
// Single scattering through a 100 km shell, lengths in kilometres; rays that miss the shell or end
// at once on the ground add nothing.
in vec3 v_ray;
uniform vec4 u_sky_vertical;
uniform vec4 u_sky_params;
out vec4 bgfx_FragColor;

void main() {
  float h = max(u_sky_params.x, 0.001);
  float R = u_sky_params.y;
  float r = R + h;
  float b = r * dot(normalize(v_ray), u_sky_vertical.xyz);
  float d = b * b - (h - 100.0) * (2.0 * R + h + 100.0);
  if (d <= 0.0) {
    bgfx_FragColor = vec4(0.0);
    return;
  }
  float sd = sqrt(d);
  float tNear = max(0.0, -b - sd);
  float tFar = sd - b;
  float g = b * b - h * (2.0 * R + h);
  if (b < 0.0 && g > 0.0) {
    tFar = min(tFar, -b - sqrt(g));
  }
  if (tFar <= tNear) {
    bgfx_FragColor = vec4(0.0);
    return;
  }
  float s = (tFar - tNear) / 24.0;
  float sumR = 0.0;
  float sumM = 0.0;
  for (int i = 0; i < 24; ++i) {
    float t = tNear + (float(i) + 0.5) * s;
    float q = t * (2.0 * b + t);
    float a = max(h + q / (sqrt(r * r + q) + r), 0.0);
    sumR += exp(-a / 8.0);
    sumM += exp(-a / 1.2);
  }
  vec3 rayleigh = vec3(0.0058, 0.0135, 0.0331) * sumR * s;
  float mie = 0.021 * sumM * s;
  vec3 e = (1.0 - exp(-rayleigh)) + 0.6 * (1.0 - exp(-mie));
  bgfx_FragColor = vec4(vec3(0.80, 0.88, 0.97) * (1.0 - exp(-7.5 * e)), 0.0);
}
