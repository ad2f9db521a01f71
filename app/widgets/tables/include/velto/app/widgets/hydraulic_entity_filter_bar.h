#pragma once

// The strip of filter controls above an entity table: one control per column, over its header
// section, following resizes, moves and scrolling. Edits become filters of the page's proxy;
// numeric bounds are edited in display units and stored in model units.

#include <velto/app/widgets/hydraulic_entity_filter_proxy_model.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>

#include <QHash>
#include <QList>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QTableView;
class QToolButton;

namespace velto::app {

class HydraulicEntityFilterBar : public QWidget {
public:
  struct NumericRangeControl {
    QWidget* widget = nullptr;
    QDoubleSpinBox* minimumSpinBox = nullptr;
    QDoubleSpinBox* maximumSpinBox = nullptr;
    double globalMinimum = 0.0;  // model units, over all rows
    double globalMaximum = 0.0;
    double selectedMinimum = 0.0;
    double selectedMaximum = 0.0;
  };

  HydraulicEntityFilterBar(QTableView* view, HydraulicEntityTableModel* model,
                           HydraulicEntityFilterProxyModel* proxy, QWidget* parent);
  ~HydraulicEntityFilterBar() override;

  void resetFilters();
  void refreshNumericControl(int column);
  void refreshNumericTooltips();
  QList<int> numericColumns() const { return numericControls.keys(); }

  // For tests and the page: the control of a column (null without one).
  QWidget* control(int column) const {
    return column >= 0 && column < controls.size() ? controls.at(column) : nullptr;
  }
  const NumericRangeControl* numericControl(int column) const {
    const auto found = numericControls.constFind(column);
    return found != numericControls.constEnd() ? &*found : nullptr;
  }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void buildControls();
  void refreshChoiceControls();
  // After a language change: the lists in the new language, a chosen value kept under its new
  // translation, or its filter removed when it has none.
  void retranslateChoiceControls();
  void populateChoiceControl(QComboBox* combo, int column, const QString& current);
  void configureNumericSpinBox(QDoubleSpinBox* box, int column, bool minimum, ColumnFilterKind kind);
  QToolButton* createNumericResetButton(QWidget* parent, int column, bool minimum);
  void numericControlChanged(int column, bool minimum);
  void updateControlGeometries();

  QTableView* view;
  HydraulicEntityTableModel* model;
  HydraulicEntityFilterProxyModel* proxy;
  QList<QWidget*> controls;
  QHash<int, NumericRangeControl> numericControls;
};

}  // namespace velto::app
