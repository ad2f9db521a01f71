// The precompiled header of the test objects that use Qt Widgets (QT_CORE_LIB, QT_GUI_LIB and
// QT_WIDGETS_LIB defined).
#pragma once

#include "test_plain.h"

#include "qt_widgets.h"
