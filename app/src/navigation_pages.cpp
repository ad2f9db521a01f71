#include <velto/app/navigation_pages.h>

namespace velto::app {

AlarmsWidget::AlarmsWidget(QWidget* parent) : QWidget(parent) {}

CustomersWidget::CustomersWidget(QWidget* parent) : QWidget(parent) {}

EnergyWidget::EnergyWidget(QWidget* parent) : QWidget(parent) {}

LogsWidget::LogsWidget(QWidget* parent) : QWidget(parent) {}

}  // namespace velto::app
