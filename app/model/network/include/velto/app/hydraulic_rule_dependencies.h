#pragma once

#include <velto/model/hydraulic_control_records.h>

#include <QUuid>

namespace velto::app::hydraulic_rule_dependencies {

// True when a premise's object, a THEN action's link or an ELSE action's link is the entity;
// false for the null UUID. Shared by the deletion cascades and the edits that record them.
inline bool referencesEntity(const model::HydraulicControlRule& rule, const QUuid& uuid) {
  if (uuid.isNull()) {
    return false;
  }
  for (const auto& premise : rule.premises) {
    if (premise.object_uuid == uuid) {
      return true;
    }
  }
  for (const auto& action : rule.actions_then) {
    if (action.link_uuid == uuid) {
      return true;
    }
  }
  for (const auto& action : rule.actions_else) {
    if (action.link_uuid == uuid) {
      return true;
    }
  }
  return false;
}

}  // namespace velto::app::hydraulic_rule_dependencies
