#pragma once

// The right-hand dock that shows the inspector of the entity selected last. Every selection
// builds a new inspector of the entity's kind and deletes the previous one on the next turn of
// the event loop; the tab looked at last and the network's headloss formula carry over.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/entity_details_widget.h>

#include <QDockWidget>

namespace velto::app {

class EntityInspectorDock : public QDockWidget {
  Q_OBJECT

public:
  EntityInspectorDock(HydraulicData* data, QWidget* parent);
  ~EntityInspectorDock() override;

  EntityInspectorWidget* currentInspector() const { return inspector; }
  // Schedules the shown inspector's deletion and forgets it; the dock keeps its visibility.
  void clearEntity();
  // Clears the inspector when the entity it shows is no longer in the network.
  void clearEntityIfGone();
  // Builds the shown entity's inspector anew from the network, so that it shows the model's
  // values again (after an edit the model refused), or clears it when the entity is gone.
  void reshowEntity();

signals:
  // Forwarded from the shown inspector.
  void signalManagePatternsRequested();

public slots:
  virtual void onHeadlossFormulaChanged(velto::app::HeadlossFormulas formulas);
  void showEntityJunction(const velto::model::HydraulicNodeJunction& junction);
  void showEntityReservoir(const velto::model::HydraulicNodeReservoir& reservoir);
  void showEntityPipe(const velto::model::HydraulicLinkPipe& pipe);
  void showEntityValve(const velto::model::HydraulicLinkValve& valve);
  void showEntityPump(const velto::model::HydraulicLinkPump& pump);
  void showEntityTank(const velto::model::HydraulicNodeTank& tank);
  void showEntityDemandPoint(const velto::model::HydraulicDemandPoint& demandPoint);

protected:
  void setInspector(EntityInspectorWidget* next);

private:
  HydraulicData* hydraulicData = nullptr;
  EntityInspectorWidget* inspector = nullptr;
  int lastTabIndex = 0;
  bool reshowScheduled = false;
  HeadlossFormulas headlossFormulas = velto::app::HeadlossFormula::HazenWilliams;
};

}  // namespace velto::app
