#pragma once

#include <velto/app/widgets/entity_details_widget.h>

namespace velto::app {

// The inspector of a junction: the common node groups with the demands and emitter inputs.
class EntityInspectorJunction : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorJunction(HydraulicData* data, const QUuid& uuid, QWidget* parent);
  ~EntityInspectorJunction() override;
};

}  // namespace velto::app
