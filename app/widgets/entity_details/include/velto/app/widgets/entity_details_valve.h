#pragma once

#include <velto/app/widgets/entity_details_widget.h>

#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace velto::app {

// The inspector of a valve: its type, the one setting that type stores (each type keeps its own
// setting field, untouched by a type change), the curve a GPV or PCV uses, initial status,
// diameter and minor loss.
class EntityInspectorValve : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorValve(HydraulicData* data, const model::HydraulicLinkValve& valve, QWidget* parent);
  ~EntityInspectorValve() override;

  void refreshValve();
  void onValveTypeChanged(model::HydraulicLinkValveType type);
  void populateSettingCurveCombo(model::HydraulicLinkValveType type, const QUuid& current);
  void refreshValveSettingTooltips();
  void refreshValveMeasurements();

private:
  void addGroupValveConfiguration();
  void bindValve();
  std::optional<model::HydraulicLinkValve> currentValve() const;

  QUuid valveUuid;
  QComboBox* valveTypeCombo = nullptr;
  QLabel* settingCaptionLabel = nullptr;
  QStackedWidget* settingStack = nullptr;
  UnitNumericSpinBox* pressureSettingSpinBox = nullptr;
  UnitNumericSpinBox* flowSettingSpinBox = nullptr;
  UnitNumericSpinBox* lossCoefficientSettingSpinBox = nullptr;
  UnitNumericSpinBox* positionSettingSpinBox = nullptr;
  std::optional<model::HydraulicLinkValveType> shownValveType;
  QLabel* curveCaptionLabel = nullptr;
  QComboBox* settingCurveCombo = nullptr;
  QComboBox* initialStatusCombo = nullptr;
  UnitNumericSpinBox* diameterSpinBox = nullptr;
  UnitNumericSpinBox* minorLossSpinBox = nullptr;
};

}  // namespace velto::app
