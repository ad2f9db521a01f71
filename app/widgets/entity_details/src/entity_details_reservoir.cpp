/*
 * Assembles the inspector for one reservoir in the constructor: it adds the groups one after
 * another, binds the node by its UUID once the general and position groups have been added, and
 * puts the stretches last.
 */
#include <velto/app/widgets/entity_details_reservoir.h>

namespace velto::app {

EntityInspectorReservoir::EntityInspectorReservoir(HydraulicData* data, const QUuid& uuid, QWidget* parent)
    : EntityInspectorWidget(data, parent) {
  addGroupOverviewImage(QStringLiteral(":/icon/lake.png"));
  addGroupGeneral(QString());
  addGroupPosition();
  bindHydraulicNode(InfrastructureEntity::Reservoir, uuid,
                    QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Reservoir")));
  addGroupElevation();
  addGroupSimulation();
  addGroupWaterQualitySimulation();
  addGroupNodeQualityInputs();
  addGroupAlerts();
  addGroupHistory();
  addStretches();
}

EntityInspectorReservoir::~EntityInspectorReservoir() = default;

}  // namespace velto::app
