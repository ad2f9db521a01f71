// Compiles a precompiled header that the test objects reuse; holds no code.
