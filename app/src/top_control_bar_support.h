#pragma once

// Helpers shared by the tool bar's source files.

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace velto::app {

// A small muted label: two points smaller (at least 8), placeholder-text colour.
QLabel* createCaption(const QString& text, QWidget* parent);
// The small buttons that sit two to a column.
void configureStackedToolbarIconButton(QToolButton* button);

}  // namespace velto::app
