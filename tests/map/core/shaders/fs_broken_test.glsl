#version 330 core
out vec4 bgfx_FragColor;
void main() { bgfx_FragColor = undeclared_colour; }
