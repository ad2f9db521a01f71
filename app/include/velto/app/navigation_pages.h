#pragma once

// The main navigation's reserved pages: places kept in the navigation for parts of the system that
// have nothing to show yet. Each is an empty page; the entity table pages beside them are the
// generic table page with a fixed kind (velto/app/widgets/hydraulic_entity_table_widget.h).

#include <QWidget>

namespace velto::app {

class AlarmsWidget : public QWidget {
  Q_OBJECT

public:
  explicit AlarmsWidget(QWidget* parent = nullptr);
};

class CustomersWidget : public QWidget {
  Q_OBJECT

public:
  explicit CustomersWidget(QWidget* parent = nullptr);
};

class EnergyWidget : public QWidget {
  Q_OBJECT

public:
  explicit EnergyWidget(QWidget* parent = nullptr);
};

class LogsWidget : public QWidget {
  Q_OBJECT

public:
  explicit LogsWidget(QWidget* parent = nullptr);
};

}  // namespace velto::app
