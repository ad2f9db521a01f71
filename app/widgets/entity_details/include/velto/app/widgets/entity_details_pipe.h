#pragma once

#include <velto/app/widgets/entity_details_widget.h>

#include <QDate>

#include <functional>

class QCheckBox;
class QComboBox;
class QStackedWidget;

namespace velto::app {

// The inspector of a pipe: geometry with the measured-length override, roughness per headloss
// formula or derived from a library material and the pipe's age, and per-pipe reaction overrides.
// Only the roughness of the network's formula is editable, and none while it is derived.
class EntityInspectorPipe : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorPipe(HydraulicData* data, const model::HydraulicLinkPipe& pipe, QWidget* parent);
  ~EntityInspectorPipe() override;

  // Today's date for the material age; tests pin it. Refreshes the panel.
  void setToday(std::function<QDate()> today);

  void refreshPipe();
  void refreshPipeGeometry();
  void updateRoughnessUi(const model::HydraulicLinkPipe& pipe);
  void refreshRoughnessTooltips();
  void refreshPipeQuality();
  void updateQualityUi();
  void refreshWallReactionTooltip();

  // The unit text of the bulk coefficient for the display unit code, from the pipe's order.
  QString bulkReactionSuffix(const QString& unitCode) const;

public slots:
  void onHeadlossFormulaChanged(velto::app::HeadlossFormulas formulas) override;

private:
  void addGroupGeometry();
  void addGroupRoughness();
  void addGroupQuality();
  std::optional<model::HydraulicLinkPipe> currentPipe() const;
  bool setRoughness(model::HydraulicHeadlossFormula formula, double value);

  QUuid pipeUuid;
  std::function<QDate()> today_;
  QComboBox* initialStatusCombo = nullptr;
  UnitNumericSpinBox* diameterSpinBox = nullptr;
  UnitNumericSpinBox* calculatedLengthSpinBox = nullptr;
  QCheckBox* measuredLengthCheckBox = nullptr;
  UnitNumericSpinBox* measuredLengthSpinBox = nullptr;
  QComboBox* materialCombo = nullptr;
  QComboBox* roughnessModeCombo = nullptr;
  UnitNumericSpinBox* roughnessSpinBoxes[3] = {nullptr, nullptr, nullptr};
  UnitNumericSpinBox* minorLossSpinBox = nullptr;
  QCheckBox* overrideBulkCheckBox = nullptr;
  QCheckBox* overrideWallCheckBox = nullptr;
  UnitNumericSpinBox* bulkSpinBox = nullptr;
  UnitNumericSpinBox* wallFirstOrderSpinBox = nullptr;
  UnitNumericSpinBox* wallZeroOrderSpinBox = nullptr;
  QStackedWidget* wallStack = nullptr;
};

}  // namespace velto::app
