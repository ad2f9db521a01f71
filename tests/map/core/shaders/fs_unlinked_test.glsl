#version 330 core
// Compiles, but a program cannot link without a main function.
out vec4 bgfx_FragColor;
vec4 colour() { return vec4(1.0); }
