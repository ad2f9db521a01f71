/* The precompiled header of C test sources (test objects that reuse a shared header need one for
   each language they compile). */
#pragma once

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
