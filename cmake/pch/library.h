// The precompiled header of each library: the standard library, and the Qt modules that the
// library uses (their QT_*_LIB macros come with linking them).
#pragma once

#include "std.h"

#if defined(QT_WIDGETS_LIB)
#include "qt_widgets.h"
#elif defined(QT_CORE_LIB)
#include "qt_core.h"
#endif
