#pragma once

// What the network model's source files share and its public header does not show: the editor,
// the capture and the entity index, and the scoped edit sequence of the single-entity operations
// (open the scope on the entity, run the editor call, mark and signal on success; the scope
// publishes when it closes, after the change signal).

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_edit_transaction_capture.h>
#include <velto/app/hydraulic_entity_index.h>
#include <velto/app/hydraulic_network_editor.h>

namespace velto::app {

template <class Call>
bool HydraulicData::nodeEdit(const char* operation, const QUuid& uuid, NetworkChange change, Call&& call) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, QString::fromLatin1(operation), uuid);
  return emitNodeChangedIfSuccessful(uuid, call(), change);
}

template <class Call>
bool HydraulicData::linkEdit(const char* operation, const QUuid& uuid, Call&& call) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, QString::fromLatin1(operation), uuid);
  return emitLinkChangedIfSuccessful(uuid, call(), NetworkChange::Attribute);
}

template <class Call>
bool HydraulicData::demandPointEdit(const char* operation, const QUuid& uuid, NetworkChange change,
                                    Call&& call) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, QString::fromLatin1(operation), uuid);
  const bool ok = call();
  if (ok) {
    markNetworkChanged(change, uuid);
    emit signalDemandPointChanged(uuid);
  }
  return ok;
}

}  // namespace velto::app
