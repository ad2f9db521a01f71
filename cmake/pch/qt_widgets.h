// Qt Gui and Widgets headers of the GUI code.
#pragma once

#include "qt_core.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QWidget>
