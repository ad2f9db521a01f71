#pragma once

#include <velto/app/widgets/entity_details_widget.h>
#include <velto/model/hydraulic_control_records.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace velto::app {

class UnitEnergyPriceSpinBox;

// The inspector of a pump: how it is defined, power, speed, status and speed pattern, its simple
// controls (one table row each, every cell an editor), and the efficiency and energy price
// inputs. Changes of the pump are applied once per turn of the event loop, so that a burst of
// edits refreshes the controls once. The editors of a control row are made when the row comes
// near the view and kept while the control keeps its kind, so the cell in use keeps the focus.
class EntityInspectorPump : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorPump(HydraulicData* data, const model::HydraulicLinkPump& pump, QWidget* parent);
  ~EntityInspectorPump() override;

  void refreshPump();
  void refreshPumpMeasurements();
  void refreshPumpEnergyPrice();
  void populateSpeedPatternCombo(const QUuid& selected);
  void populateEfficiencyInputCombo(const model::HydraulicLinkPump& pump);
  void populatePricePatternCombo(const model::HydraulicLinkPump& pump);

  void refreshPumpControls();
  void refreshPumpRuleSummary();
  void refreshPumpControlUnits();
  bool updatePumpSimpleControl(const QUuid& control,
                               const std::function<void(model::HydraulicControlSimple&)>& change);
  QUuid firstPumpControlTriggerNodeUuid() const;
  QTableWidget* pumpControlsTable() const { return controlsTable; }

private:
  void addGroupPumpInput();
  void addGroupControls();
  void addGroupEnergyCostInput();
  void addGroupEnergy();
  void bindPump();
  void schedulePumpRefresh();
  void addPumpControl();
  // What a control row's editors were made for; a row whose control differs in any of these is
  // made again, otherwise its editors only show the stored values.
  struct ControlRowShape {
    QUuid uuid;
    model::HydraulicControlSimpleType type{};
    QUuid triggerNode;
    bool pressure = false;
    model::HydraulicControlActionType action{};
    bool operator==(const ControlRowShape&) const = default;
  };
  ControlRowShape controlRowShape(const model::HydraulicControlSimple& control) const;
  void buildControlRow(int row, const model::HydraulicControlSimple& control);
  void refreshBuiltControlRow(int row, const model::HydraulicControlSimple& control);
  void dropControlRow(int row);
  void buildControlRowsNearView();
  std::optional<model::HydraulicLinkPump> currentPump() const;
  std::optional<model::HydraulicControlSimple> pumpControl(const QUuid& control) const;

  QUuid pumpUuid;
  QComboBox* definitionTypeCombo = nullptr;
  QLabel* powerCaption = nullptr;
  UnitNumericSpinBox* powerSpinBox = nullptr;
  UnitNumericSpinBox* initialSpeedSpinBox = nullptr;
  QComboBox* initialStatusCombo = nullptr;
  QComboBox* speedPatternCombo = nullptr;
  QTableWidget* controlsTable = nullptr;
  QComboBox* newControlTypeCombo = nullptr;
  QPushButton* addControlButton = nullptr;
  QLabel* ruleSummaryLabel = nullptr;
  QComboBox* efficiencyInputCombo = nullptr;
  UnitEnergyPriceSpinBox* energyPriceSpinBox = nullptr;
  QComboBox* pricePatternCombo = nullptr;
  QList<model::HydraulicControlSimple> controlRows;
  std::vector<std::optional<ControlRowShape>> builtControlRows;
  QStringList controlTriggerNodes;
  bool controlRowHeightKnown = false;
  bool pumpRefreshPending = false;
};

}  // namespace velto::app
