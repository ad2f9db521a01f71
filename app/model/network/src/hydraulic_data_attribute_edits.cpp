// Attribute edits of existing entities: the field edit that every named single-field setter of
// the network model goes through, and the edits beyond one field. Each is one logical edit under
// its fixed operation name: the scoped sequence (an EditScope on the entity) unless noted, the
// editor call, the change mark and one change signal, then the publication.

#include <velto/app/hydraulic_data.h>

#include "hydraulic_data_edit_sequence.h"
#include "hydraulic_network_editor_support.h"

#include <QCoreApplication>

namespace velto::app {

using namespace velto::model;

namespace {

// The result keeps the bare pointer, so reason must be a string literal or otherwise live as long
// as the program. Translation waits until reason() is called.
HydraulicFieldEditResult refused(const char* reason, const QString& detail = QString()) {
  return {false, reason, detail};
}

HydraulicFieldEditResult fieldEditRefusal(HydraulicFieldEditOutcome outcome,
                                          const HydraulicEditFieldInfo& field) {
  // QT_TRANSLATE_NOOP merely marks the text for the translation tools and yields it unchanged. Its
  // context has to match the one used in HydraulicFieldEditResult::reason().
  switch (outcome) {
    case HydraulicFieldEditOutcome::NoReference:
      return refused(QT_TRANSLATE_NOOP("HydraulicData", "The UUID names no item of the field's library"));
    case HydraulicFieldEditOutcome::NoEntry:
      return refused(QT_TRANSLATE_NOOP("HydraulicData", "No demand entry at this position"));
    case HydraulicFieldEditOutcome::Refused:
      return refused(QT_TRANSLATE_NOOP("HydraulicData", "The entity's other values do not allow this value"));
    case HydraulicFieldEditOutcome::NoImage:
      return refused(QT_TRANSLATE_NOOP(
          "HydraulicData", "The value cannot be stored (a number that is not finite or an unknown choice)"));
    // NoEntity takes the general message below the switch. Edited is listed so that the switch
    // names it, but the caller handles success before coming here.
    case HydraulicFieldEditOutcome::NoEntity:
    case HydraulicFieldEditOutcome::Edited:
      break;
  }
  // The operation name fills the %1 when the text is built, after translation, so translators keep
  // the placeholder.
  return refused(QT_TRANSLATE_NOOP("HydraulicData", "No entity of this field's kind has this UUID (%1)"),
                 QLatin1String(field.operation));
}

}  // namespace

QString HydraulicFieldEditResult::reason() const {
  // A successful result carries no text pointer and gives a null string.
  if (reasonText == nullptr) {
    return QString();
  }
  const QString text = QCoreApplication::translate("HydraulicData", reasonText);
  // Null, not empty, decides here: a detail that was never given skips arg(), which would
  // otherwise look for a placeholder the text does not have.
  return reasonDetail.isNull() ? text : text.arg(reasonDetail);
}

// The scoped sequence: the library reference is checked before anything is watched; the scope
// publishes after the change signal.
HydraulicFieldEditResult HydraulicData::editFieldValue(const QUuid& uuid, int entry,
                                                       const HydraulicEditFieldInfo& field,
                                                       const void* value) {
  if (refuseUncapturedEdit()) {
    return refused(QT_TRANSLATE_NOOP("HydraulicData", "The network cannot record edits now"));
  }
  // An entry of -1 means the edit addresses the entity itself. Another value is a position in its
  // demands and makes sense just for fields marked demandEntry.
  if (entry != -1 && !field.demandEntry) {
    return refused(QT_TRANSLATE_NOOP("HydraulicData", "The field is not one of a demand entry"));
  }
  // value is untyped, so the caller must pass a pointer to the type the field expects; for a field
  // with a library reference that is a QUuid, as the cast assumes. Other fields skip the cast
  // because of the short-circuit.
  if (field.reference != HydraulicFieldReference::None &&
      !editor_.libraryReferenceValid(field.reference, *static_cast<const QUuid*>(value))) {
    return refused(
        QT_TRANSLATE_NOOP("HydraulicData", "The UUID names no single item of the field's library"));
  }
  EditScope scope(*this, QString::fromLatin1(field.operation), uuid);
  const HydraulicFieldEditStatus status = editor_.editField(uuid, field, entry, value);
  // A refused edit returns without a mark or change signal. The scope still closes on this path,
  // and the capture then decides whether there is anything to publish.
  if (status.outcome != HydraulicFieldEditOutcome::Edited) {
    return fieldEditRefusal(status.outcome, field);
  }
  // The render snapshot shows text ids, which an Attribute change would not refresh by itself.
  if (field.renderedId) {
    // Done before the mark and the signal, so a slot reading the snapshot already gets the new
    // text. It also has to precede a Geometry mark, after which the cache would count as outdated
    // and be skipped.
    refreshNetworkRenderSnapshotIds();
  }
  const NetworkChange change =
      field.change == HydraulicFieldChange::Geometry ? NetworkChange::Geometry : NetworkChange::Attribute;
  // The kind comes from the editor's status, since the caller passes just a UUID. Demand points
  // have their own signal and do not fit the node and link helpers.
  if (status.kind == InfrastructureEntity::DemandPoint) {
    markNetworkChanged(change, uuid);
    emit signalDemandPointChanged(uuid);
  } else if (isNodeEntity(status.kind)) {
    // The outcome was checked above, hence the fixed true.
    emitNodeChangedIfSuccessful(uuid, true, change);
  } else {
    emitLinkChangedIfSuccessful(uuid, true, change);
  }
  return {true, nullptr, {}};
}

// ---- edits beyond one field ----

bool HydraulicData::setNodeTerrainElevationInput(const QUuid& uuid, double terrainElevationM) {
  // Marked as Geometry although no coordinate is passed, so the geometry revision rises and the
  // render snapshot is rebuilt on its next read.
  return nodeEdit("hydraulic.setNodeTerrainElevationInput", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setNodeTerrainElevationInput(uuid, terrainElevationM); });
}

// An Attribute change: the visual revision rises, but the cached geometry of the render snapshot
// is kept.
bool HydraulicData::addJunctionDemand(const QUuid& uuid, const HydraulicDemand& demand) {
  return nodeEdit("hydraulic.addJunctionDemand", uuid, NetworkChange::Attribute,
                  [&] { return editor_.addJunctionDemand(uuid, demand); });
}

bool HydraulicData::removeJunctionDemand(const QUuid& uuid, int index) {
  return nodeEdit("hydraulic.removeJunctionDemand", uuid, NetworkChange::Attribute,
                  [&] { return editor_.removeJunctionDemand(uuid, index); });
}

bool HydraulicData::setPumpEfficiencyInput(const QUuid& uuid, HydraulicLinkPumpEfficiencyInputType type,
                                           const QUuid& curve) {
  // Checked ahead of linkEdit, so a bad curve returns false without opening a scope and without
  // the refused-edit signal. The check does not depend on type.
  if (!editor_support::namesOneLibraryItem(networkHydraulic_.curves_pump_efficiency, curve)) {
    return false;
  }
  return linkEdit("hydraulic.setPumpEfficiencyInput", uuid,
                  [&] { return editor_.setPumpEfficiencyInput(uuid, type, curve); });
}

bool HydraulicData::setPumpEnergyPriceInput(const QUuid& uuid, HydraulicLinkPumpEnergyPriceInputType type,
                                            const QUuid& pattern) {
  // The price pattern must pass the same test against the time patterns, again before the edit
  // sequence starts.
  if (!editor_support::namesOneLibraryItem(networkHydraulic_.patterns_time, pattern)) {
    return false;
  }
  return linkEdit("hydraulic.setPumpEnergyPriceInput", uuid,
                  [&] { return editor_.setPumpEnergyPriceInput(uuid, type, pattern); });
}

bool HydraulicData::setPumpSimpleControl(const QUuid& pump, const HydraulicControlSimple& control) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  // The scope watches the control, which is the record being written, while the mark and the
  // signal name the pump that shows it. linkEdit uses one UUID for both and so does not fit here.
  EditScope scope(*this, QStringLiteral("hydraulic.setPumpSimpleControl"), control.uuid);
  return emitLinkChangedIfSuccessful(pump, editor_.setPumpSimpleControl(pump, control),
                                     NetworkChange::Attribute);
}

bool HydraulicData::removePumpSimpleControl(const QUuid& pump, const QUuid& control) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  // Opened before the removal, so the capture can still watch the control while it exists.
  EditScope scope(*this, QStringLiteral("hydraulic.removePumpSimpleControl"), control);
  return emitLinkChangedIfSuccessful(pump, editor_.removePumpSimpleControl(pump, control),
                                     NetworkChange::Attribute);
}

QUuid HydraulicData::addPumpSimpleControl(const QUuid& pump, HydraulicControlSimpleType type,
                                          const QUuid& triggerNode) {
  if (refuseUncapturedEdit()) {
    return {};
  }
  // No EditScope here: the control's UUID is not known until the editor has created it, so there
  // is nothing to watch beforehand and the capture is handled by hand.
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.addPumpSimpleControl"), QString());
  const QUuid control = editor_.addPumpSimpleControl(pump, type, triggerNode);
  // A null UUID is the editor's refusal; nothing has been marked or published at this point.
  if (control.isNull()) {
    return {};
  }
  markNetworkChanged(NetworkChange::Attribute, pump);
  emit signalLinkChanged(InfrastructureEntity::Pump, pump);
  // Follows the change signal, keeping the order that a scope gives the other edits. The flag is
  // read again here because a slot may have ended capture meanwhile.
  if (logicalEditCaptureEnabled_) {
    capture.watchCreated(control);
    publishCapturedEdit(capture);
  }
  return control;
}

// Demand point edits use demandPointEdit, which returns the editor's own answer and emits
// signalDemandPointChanged on success.
bool HydraulicData::addDemandPointDemand(const QUuid& uuid, const HydraulicDemand& demand) {
  return demandPointEdit("hydraulic.addDemandPointDemand", uuid, NetworkChange::Attribute,
                         [&] { return editor_.addDemandPointDemand(uuid, demand); });
}

bool HydraulicData::removeDemandPointDemand(const QUuid& uuid, int index) {
  return demandPointEdit("hydraulic.removeDemandPointDemand", uuid, NetworkChange::Attribute,
                         [&] { return editor_.removeDemandPointDemand(uuid, index); });
}

bool HydraulicData::addDemandPointMeter(const QUuid& uuid) {
  return demandPointEdit("hydraulic.addDemandPointMeter", uuid, NetworkChange::Attribute,
                         [&] { return editor_.addDemandPointMeter(uuid); });
}

bool HydraulicData::removeDemandPointMeter(const QUuid& uuid) {
  return demandPointEdit("hydraulic.removeDemandPointMeter", uuid, NetworkChange::Attribute,
                         [&] { return editor_.removeDemandPointMeter(uuid); });
}

bool HydraulicData::setDemandPointMeter(const QUuid& uuid, const model::WaterMeter& value) {
  return demandPointEdit("hydraulic.setDemandPointMeter", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointMeter(uuid, value); });
}

// Marked as Attribute: which junction gets the demand changes the results but not where the point
// is drawn.
bool HydraulicData::setDemandPointPipeAllocationMode(const QUuid& uuid,
                                                     model::HydraulicDemandPointPipeAllocationMode value) {
  return demandPointEdit("hydraulic.setDemandPointPipeAllocationMode", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointPipeAllocationMode(uuid, value); });
}

bool HydraulicData::setDemandPointPipeAssignedJunction(const QUuid& uuid, const QUuid& value) {
  return demandPointEdit("hydraulic.setDemandPointPipeAssignedJunction", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointPipeAssignedJunction(uuid, value); });
}

}  // namespace velto::app
