#pragma once

#include <velto/app/widgets/entity_details_widget.h>

namespace velto::app {

// The inspector of a reservoir: the common node groups, with the head and its pattern.
class EntityInspectorReservoir : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorReservoir(HydraulicData* data, const QUuid& uuid, QWidget* parent);
  ~EntityInspectorReservoir() override;
};

}  // namespace velto::app
