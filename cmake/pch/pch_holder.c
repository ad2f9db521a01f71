/* Compiles the C precompiled header that the C test sources reuse; holds no code. */
