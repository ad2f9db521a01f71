// The precompiled header of the test objects that use Qt Core (QT_CORE_LIB defined).
#pragma once

#include "test_plain.h"

#include "qt_core.h"
