#version 330 core
in vec4 v_color0;
out vec4 bgfx_FragColor;

void main() { bgfx_FragColor = v_color0; }
