#pragma once

#include <velto/app/widgets/entity_details_widget.h>

#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace velto::app {

// The tank's volume at a water level, interpolated linearly between the points of a volume
// curve (levels in m, volumes in m3). No value for fewer than two points, a point that is not
// finite, levels or volumes that do not strictly rise, or a level outside the curve.
std::optional<double> tankVolumeCurveVolumeAtLevel(const QList<model::HydraulicCurveTankVolumePoint>& points,
                                                   double level);

// One geometry value the tank panel shows read-only, derived from the stored inputs of the
// tank's geometry form: which editor (0 diameter, 1 area, 2 minimum volume, 3 maximum volume),
// the value in model units (none when it cannot be computed) and the untranslated tool tip.
struct TankDerivedValue {
  int editor = 0;
  std::optional<double> value;
  const char* toolTip = nullptr;
};

// The derived values of the tank's form, with EPANET's minimum-volume rule (a minimum volume of
// zero means area x minimum level). A volume curve form reads its curve from `curves`.
QList<TankDerivedValue> tankDerivedGeometry(const model::HydraulicNodeTank& tank,
                                            const QList<model::HydraulicCurveTankVolume>& curves);

namespace TankInspectorPresentation {
// Tool tips of the geometry editors follow the language; the source text stays on the box.
void setSpinTooltip(QDoubleSpinBox* box, const char* text);
QString missingCurveText(const QUuid& curve);
// Retranslates the placeholder and missing-curve items of the volume curve choices.
void bindCurveChoices(QComboBox* combo);
}  // namespace TankInspectorPresentation

// The inspector of a storage tank: its three water levels, overflow, and its geometry in one of
// four forms (diameter, area, maximum volume, volume curve). Only the stored inputs of the form
// are editable; the other rows show values derived from them. The Quality tab adds the tank's
// mixing model and its own bulk reaction.
class EntityInspectorTank : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorTank(HydraulicData* data, const QUuid& tankUuid, QWidget* parent);
  ~EntityInspectorTank() override;

  void refreshGeometry();
  void updateGeometryModeUi(model::HydraulicNodeTankGeometryInputType type);
  void updateDerivedGeometry(const model::HydraulicNodeTank& tank);
  std::optional<double> volumeCurveVolumeAtLevel(const QUuid& curve, double level) const;
  void populateVolumeCurveCombo(const QUuid& selected);
  model::HydraulicNodeTankGeometryInputType tankGeometryInputType() const;

  void refreshQuality();
  void updateQualityUi();
  // The unit text of the bulk coefficient for the display unit code, from the tank's order.
  QString bulkReactionSuffix(const QString& unitCode) const;

public slots:
  void onGroupExpand(velto::app::GroupBoxCollapsible* group);
  void onGeometryTypeChanged(int index);

private:
  void addGroupGeometry();
  void bindGeometry();
  void addGroupQuality();
  void setSpinEditable(QDoubleSpinBox* box, const char* toolTip);
  void setSpinDerived(QDoubleSpinBox* box, std::optional<double> value, const char* toolTip);
  std::optional<model::HydraulicNodeTank> currentTank() const;
  UnitNumericSpinBox* geometryEditor(int index) const;

  HydraulicData* data_ = nullptr;
  QUuid tankUuid;
  GroupBoxCollapsible* geometryGroup = nullptr;
  UnitNumericSpinBox* initialLevelSpinBox = nullptr;
  UnitNumericSpinBox* minimumLevelSpinBox = nullptr;
  UnitNumericSpinBox* maximumLevelSpinBox = nullptr;
  QCheckBox* overflowCheckBox = nullptr;
  QComboBox* geometryTypeCombo = nullptr;
  QLabel* diameterLabel = nullptr;
  UnitNumericSpinBox* diameterSpinBox = nullptr;
  QLabel* areaLabel = nullptr;
  UnitNumericSpinBox* areaSpinBox = nullptr;
  QLabel* minimumVolumeLabel = nullptr;
  UnitNumericSpinBox* minimumVolumeSpinBox = nullptr;
  QLabel* maximumVolumeLabel = nullptr;
  UnitNumericSpinBox* maximumVolumeSpinBox = nullptr;
  QLabel* volumeCurveLabel = nullptr;
  QComboBox* volumeCurveCombo = nullptr;
  QComboBox* mixingModelCombo = nullptr;
  UnitNumericSpinBox* mixingFractionSpinBox = nullptr;
  QCheckBox* overrideBulkReactionCheckBox = nullptr;
  UnitNumericSpinBox* bulkReactionCoefficientSpinBox = nullptr;
};

}  // namespace velto::app
