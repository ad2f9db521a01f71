/*
 * Assembles the junction inspector from the shared groups of EntityInspectorWidget, in the order
 * the calls are made, and binds it to the junction's UUID after the general and position groups
 * and before the elevation, demand, simulation and alert groups.
 */
#include <velto/app/widgets/entity_details_junction.h>

namespace velto::app {

EntityInspectorJunction::EntityInspectorJunction(HydraulicData* data, const QUuid& uuid, QWidget* parent)
    : EntityInspectorWidget(data, parent) {
  addGroupOverviewImage(QStringLiteral(":/icon/junction.png"));
  addGroupGeneral(QString());
  addGroupPosition();
  bindHydraulicNode(InfrastructureEntity::Junction, uuid,
                    QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Junction")));
  addGroupElevation();
  addGroupDemands(true);
  addGroupSimulation();
  addGroupWaterQualitySimulation();
  addGroupNodeQualityInputs();
  addGroupAlerts();
  addStretches();
}

EntityInspectorJunction::~EntityInspectorJunction() = default;

}  // namespace velto::app
