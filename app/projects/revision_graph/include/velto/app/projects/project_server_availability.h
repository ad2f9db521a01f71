#pragma once

// The availability of one database as the Projects page works it out for its explorer and its
// graph. A database without a state is drawn with an invalid colour and empty texts.

#include <QColor>
#include <QString>

namespace velto::app {

struct ProjectServerAvailability {
  QColor color;    // "#c9a227" while the page still waits for the database
  QString label;   // short translated state word
  QString detail;  // translated one-line explanation
};

}  // namespace velto::app
