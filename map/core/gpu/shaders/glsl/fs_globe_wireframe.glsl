#version 330 core
out vec4 bgfx_FragColor;

void main() {
  bgfx_FragColor = vec4(0.92, 0.92, 0.92, 1.0);
}
