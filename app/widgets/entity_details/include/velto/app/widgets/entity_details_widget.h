#pragma once

// The panel that shows and edits one network entity: five icon tabs whose pages hold collapsible
// groups of rows. The kinds assemble it from the group builders and one binding. It keeps no copy
// of the entity: every refresh reads the record from the network model by UUID, every user action
// is one model operation (one recorded edit), and the operation's change signal brings the stored
// value back. Refreshes write editors with their signals blocked, so they never record an edit.
// GUI thread only.

#include <velto/app/hydraulic_data.h>
#include <velto/app/infrastructure_entity.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/model/hydraulic_entity_records.h>
#include <velto/simulation/hydraulic_simulation_result_timeline.h>

#include <velto/app/widgets/headloss_formula.h>

#include <QByteArray>
#include <QDialog>
#include <QFlags>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTableWidget>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QAbstractSpinBox;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
namespace velto::units {
class UnitPresentationContext;
}

namespace velto::map {
class InterfaceServerMap;
}

namespace velto::app {

class CoordinateNumericSpinBox;
class EmitterCoefficientNumericSpinBox;
class UnitNumericSpinBox;

// Result values and their units as the inspector shows them.
class SimulationInspectorUnitPresentation {
public:
  // The canonical value converted to the context's display unit of the key and written under the
  // key's policy, followed by a space and the unit symbol; "—" when it cannot be shown. Under the
  // untouched default policy the value shows with `decimals`, trailing zeros trimmed.
  static QString format(const velto::units::UnitPresentationContext& context, const QByteArray& key,
                        double value, int decimals);
};

// The unit text of a bulk reaction coefficient of the given order for the display unit code of
// its inverse-time basis: concentration stays in mg/L, so order n adds (mg/L)^(1-n).
QString bulkReactionOrderSuffix(double order, const QString& unitCode);

// Seconds since the start of a run as "hh:mm:ss", from one day on as "<days>d hh:mm:ss".
QString formatSimulationElapsedTime(quint64 seconds);

class EntityInspectorWidget : public QWidget {
  Q_OBJECT

public:
  enum SimulationField : int {
    Time = 0,
    RequestedDemand = 1,
    DeliveredDemand = 2,
    DemandDeficit = 3,
    TotalDemand = 4,
    NetDemand = 5,
    EmitterFlow = 6,
    LeakageFlow = 7,
    Head = 8,
    Pressure = 9,
    WaterLevel = 10,
    Volume = 11,
    MixingZoneVolume = 12,
    Flow = 13,
    Velocity = 14,
    HeadLoss = 15,
    UnitHeadLoss = 16,
    FrictionFactor = 17,
    Roughness = 18,
    Status = 19,
    OperatingState = 20,
    Speed = 21,
    Efficiency = 22,
    Power = 23,
    Regulating = 24,
    Setting = 25,
    ReferencedByControl = 26,
    TimeOnline = 27,
    AverageEfficiency = 28,
    AverageEnergyIntensity = 29,
    AveragePower = 30,
    PeakPower = 31,
    AverageEnergyCost = 32,
  };

  struct SimulationRowWidgets {
    QLabel* captionLabel = nullptr;
    QLabel* valueLabel = nullptr;
  };

  EntityInspectorWidget(HydraulicData* data, QWidget* parent);
  ~EntityInspectorWidget() override;

  HydraulicData* hydraulicData() const { return hydraulicData_; }
  // One field of an entity through the network model's field edit. A refusal shows its reason
  // under the title until an edit is accepted; false when refused or without a network.
  template <class Value>
  bool editField(const QUuid& uuid, const model::HydraulicEditField<Value>& field,
                 const std::type_identity_t<Value>& value) {
    return hydraulicData_ != nullptr && showEditOutcome(hydraulicData_->editField(uuid, field, value));
  }
  // Shows or clears the reason of an edit's refusal; true when the edit was accepted.
  bool showEditOutcome(const HydraulicFieldEditResult& result);
  QLabel* editRefusalLabel() const { return editRefusal; }
  InfrastructureEntity boundKind() const { return entityKind; }
  QUuid boundUuid() const { return entityUuid; }

  QVBoxLayout* layoutOverview() const;
  QVBoxLayout* layoutConfiguration() const;
  QVBoxLayout* layoutSimMeas() const;
  QVBoxLayout* layoutQuality() const;
  QVBoxLayout* layoutQualitySimMeas() const;
  QTabWidget* tabs() const { return tabWidget; }

  void setCurrentTabIndex(int index);
  void constrainComboWidth(QComboBox* box, int characters);
  void constrainSpinWidth(QAbstractSpinBox* box, int pixels);
  void setTitle(const QString& title);
  void refreshEntityTitle();
  std::optional<QDate> optionalDate(const QDateEdit* edit) const;
  void setOptionalDate(QDateEdit* edit, const std::optional<QDate>& date);

  // Endpoints and position.
  void refreshHydraulicEndpoints();
  void refreshHydraulicEndpoint(const QUuid& node, QLabel* label, QPushButton* locate, QPushButton* inspect);
  void locateHydraulicEndpoint(const QUuid& node);
  void inspectHydraulicEndpoint(const QUuid& node);
  void refreshGeographicAltitude();

  // Elevation and terrain lookup.
  void refreshHydraulicNodeElevation();
  void updateElevationModeUi();
  void requestTerrainElevation();
  void handleTerrainElevationResponse(const QByteArray& reply);
  void handleTerrainElevationError(const QString& message);
  void showTerrainElevationErrorMessage(const QString& detail);
  void refreshTerrainElevationPresentation();
  void setTerrainElevationRequestActive(bool active);
  void updateCalculatedElevation();
  bool setElevationInputType(model::HydraulicNodeElevationInputType value);
  bool setElevationValue(double value);
  bool setTerrainElevation(double value);
  bool setElevationOffset(double value);
  QMessageBox* terrainErrorMessageBox() const { return terrainErrorBox; }

  // Demands.
  void openDemandsEditor();
  QDialog* demandsEditorDialog() const { return demandsEditor; }
  // The editor's table with every row's editors made (the editor itself makes rows as they come
  // into view); null while the editor is closed.
  QTableWidget* demandsEditorTable();
  std::optional<QList<model::HydraulicDemand>> currentDemands() const;
  void refreshDemands(bool fromUnitChange);
  void refreshDemandSummary();
  void scheduleDemandsRefresh();
  void rebuildDemandRows(const QList<model::HydraulicDemand>& entries);
  void addDemandRow(int row, const model::HydraulicDemand& entry);
  // Makes the editors of the rows before `count` that have none yet, from `entries`.
  void makeDemandRows(const QList<model::HydraulicDemand>& entries, int count);
  void makeVisibleDemandRows();
  void updateDemandRow(int row, const model::HydraulicDemand& entry);
  void populateTimePatternCombo(QComboBox* box, model::HydraulicTimePatternMode mode, const QUuid& uuid);
  bool addCurrentDemand(const model::HydraulicDemand& demand);
  bool removeCurrentDemand(int index);
  bool setCurrentDemandCategoryName(int index, const QString& value);
  bool setCurrentDemandBaseDemandM3PerH(int index, double value);
  bool setCurrentDemandPatternMode(int index, model::HydraulicTimePatternMode value);
  bool setCurrentDemandPatternUuid(int index, const QUuid& value);
  bool setCurrentDemandSourceMethod(int index, model::HydraulicDemandSourceMethod value);
  bool setCurrentDemandNote(int index, const QString& value);

  // Water-quality inputs and the source-trace origin.
  void refreshNodeQualityInputs();
  void updateQualitySourceInputUi();
  void populateQualitySourcePatternCombo(const QUuid& uuid);
  void refreshSourceTraceInputs();
  QString sourceTraceNodeDisplayName(const QUuid& uuid) const;
  void requestUseCurrentNodeAsSourceTraceOrigin();
  QMessageBox* sourceTraceConfirmationBox() const { return sourceTraceConfirmation; }

  // Results and diagnostics.
  void refreshSimulation();
  void resetSimulationValues();
  void setSimulationValue(SimulationField field, double value, int decimals, const QString& unitText);
  void setSimulationText(SimulationField field, const QString& text);
  void setSimulationEntityAvailable(bool available);
  void refreshPumpEnergySummary(const simulation::HydraulicSimulationResultTimeline& timeline);
  void refreshWaterQualitySimulation();
  void refreshSimulationErrors();
  void refreshSimulationWarnings();
  // The value label of a result row; null when the kind has no such row.
  QLabel* simulationValueLabel(SimulationField field) const;

signals:
  void signalCurrentTabChanged(int index);
  // The demands editor's "Manage Patterns": the network's time patterns are wanted.
  void signalManagePatternsRequested();

public slots:
  void onGroupExpand(velto::app::GroupBoxCollapsible* group);
  void onElevationInputTypeChanged(int index);
  virtual void onHeadlossFormulaChanged(velto::app::HeadlossFormulas formulas);

protected:
  void addGroupOverviewImage(const QString& imagePath);
  void addGroupGeneral(const QString& name);
  void addGroupEndpoints();
  void addGroupPosition();
  void addGroupElevation();
  void addGroupDemands(bool withEmitter);
  void addGroupNodeQualityInputs();
  void addGroupNoEntitySpecificQualityInputs(const QString& word);
  void addGroupSimulation();
  void addGroupWaterQualitySimulation();
  void addGroupSimulationErrors();
  void addGroupSimulationWarnings();
  void addGroupAlerts();
  void addGroupHistory();
  void addStretches();
  void addSimulationRow(QGridLayout* grid, int& row, SimulationField field, const char* caption,
                        const char* toolTip);

  void bindHydraulicNode(InfrastructureEntity kind, const QUuid& uuid, const QString& kindCaption);
  void bindHydraulicLink(InfrastructureEntity kind, const QUuid& uuid, const QString& kindCaption);
  void bindDemandPoint(const QUuid& uuid, const QString& kindCaption);
  void refreshHydraulicGeneral(const QString& id, const model::EntityMetadata& metadata);
  void refreshHydraulicNode();
  void refreshHydraulicLink();
  void refreshDemandPoint();

private:
  void refreshEditRefusal();
  struct Page {
    QScrollArea* scroll = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;
  };
  void bindCommon(InfrastructureEntity kind, const QUuid& uuid, const QString& kindCaption);
  void connectGeneralEditors(const std::function<void(const QString&)>& setId,
                             const std::function<void(model::EntityModelRole)>& setRole,
                             const std::function<void(const std::optional<QDate>&)>& setAdded,
                             const std::function<void(const std::optional<QDate>&)>& setInstalled,
                             const std::function<void(bool)>& setEnabled);
  void connectLocateButtons();
  std::optional<model::CoordinateWGS84> boundCoordinate() const;
  std::optional<double> elevationFieldValue(int field) const;
  std::optional<model::HydraulicNodeElevationInputType> boundElevationInputType() const;
  std::optional<model::HydraulicNodeQualitySource> boundQualitySource() const;
  void refreshSimulationDiagnosticsGroup(bool errors);
  void buildSimulationDiagnosticsGroup(bool errors);
  velto::units::UnitPresentationContext& unitContext() const;

  QPushButton* overviewLocateButton = nullptr;
  QLineEdit* nameEdit = nullptr;
  QDateEdit* dateAddedEdit = nullptr;
  QDateEdit* dateInstalledEdit = nullptr;
  QComboBox* modelRoleCombo = nullptr;
  QCheckBox* enabledCheck = nullptr;
  QLabel* endpointLabel1 = nullptr;
  QLabel* endpointLabel2 = nullptr;
  QPushButton* locateButton1 = nullptr;
  QPushButton* inspectButton1 = nullptr;
  QPushButton* locateButton2 = nullptr;
  QPushButton* inspectButton2 = nullptr;
  CoordinateNumericSpinBox* latitudeEdit = nullptr;
  CoordinateNumericSpinBox* longitudeEdit = nullptr;
  QLabel* altitudeLabel = nullptr;
  QPushButton* positionLocateButton = nullptr;
  GroupBoxCollapsible* elevationGroup = nullptr;
  QComboBox* elevationInputCombo = nullptr;
  QLabel* terrainCaption = nullptr;
  QPushButton* terrainButton = nullptr;
  QLabel* terrainStatusLabel = nullptr;
  UnitNumericSpinBox* terrainElevationSpin = nullptr;
  QLabel* offsetCaption = nullptr;
  UnitNumericSpinBox* offsetSpin = nullptr;
  QLabel* totalCaption = nullptr;
  UnitNumericSpinBox* totalSpin = nullptr;
  QComboBox* headPatternCombo = nullptr;
  QLabel* demandSummaryLabel = nullptr;
  EmitterCoefficientNumericSpinBox* emitterCoefficientSpinBox = nullptr;
  UnitNumericSpinBox* emitterExponentSpinBox = nullptr;
  QLabel* emitterUnitLabel = nullptr;
  QPointer<QDialog> demandsEditor;
  QPointer<QTableWidget> demandsTable;
  HydraulicData* hydraulicData_ = nullptr;
  InfrastructureEntity entityKind = InfrastructureEntity::None;
  QUuid entityUuid;
  QUuid endpointUuid1;
  QUuid endpointUuid2;
  QString entityId;
  QString kindCaption;
  bool demandsRefreshPending = false;
  bool demandRowsStale = false;
  int demandRowsMade = 0;  // the rows before it have their editors
  // What the demands editor's rows show, so that a refresh updates only the rows that changed.
  struct ShownDemandRows {
    QList<model::HydraulicDemand> entries;
    QString patterns;  // the patterns' UUIDs and IDs the pattern choices were filled from
    const void* unitContext = nullptr;
    std::uint64_t unitRevision = 0;
  };
  ShownDemandRows shownDemandRows;
  QString demandPatternsSignature() const;
  void rememberShownDemandRows(const QList<model::HydraulicDemand>& entries);
  map::InterfaceServerMap* mapServerTransport = nullptr;
  QPointer<QMessageBox> terrainErrorBox;
  QPointer<QMessageBox> sourceTraceConfirmation;
  QUuid terrainRequestUuid;
  model::CoordinateWGS84 terrainRequestCoordinate;
  bool terrainRequestActive = false;
  // The terrain way is chosen and waits for the running lookup's height before it is stored.
  bool terrainSwitchPending = false;
  bool terrainResultAvailable = false;
  double terrainResultElevationM = 0.0;
  QString terrainResultDataset;
  QString terrainResultVerticalDatum;
  double terrainResultResolutionM = -1.0;
  UnitNumericSpinBox* initialChemicalConcentrationSpinBox = nullptr;
  UnitNumericSpinBox* initialWaterAgeSpinBox = nullptr;
  QComboBox* qualitySourceTypeCombo = nullptr;
  UnitNumericSpinBox* qualitySourceConcentrationSpinBox = nullptr;
  UnitNumericSpinBox* qualitySourceMassFlowSpinBox = nullptr;
  QComboBox* qualitySourcePatternCombo = nullptr;
  QLabel* sourceTraceOriginLabel = nullptr;
  QPushButton* sourceTraceOpenButton = nullptr;
  QCheckBox* sourceTraceUseCheckBox = nullptr;
  QHash<int, SimulationRowWidgets> simulationRows;
  QLabel* simulationStatusLabel = nullptr;
  QLabel* pumpEnergyStatusLabel = nullptr;
  QLabel* waterQualityStatusLabel = nullptr;
  QLabel* waterQualityTimeValueLabel = nullptr;
  QLabel* waterQualityResultCaptionLabel = nullptr;
  QLabel* waterQualityResultValueLabel = nullptr;
  QLabel* sourceMassFlowCaptionLabel = nullptr;
  QLabel* sourceMassFlowValueLabel = nullptr;
  GroupBoxCollapsible* simulationErrorsGroup = nullptr;
  QLabel* simulationErrorsLabel = nullptr;
  GroupBoxCollapsible* simulationWarningsGroup = nullptr;
  QLabel* simulationWarningsLabel = nullptr;
  QTabWidget* tabWidget = nullptr;
  QVBoxLayout* mainLayout = nullptr;
  QLabel* titleLabel = nullptr;
  QLabel* editRefusal = nullptr;
  // The last refused edit, shown until an edit goes through.
  HydraulicFieldEditResult editRefusalResult;
  Page pages[5];
};

}  // namespace velto::app
