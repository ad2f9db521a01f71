// Edits of the network root: its metadata and options as a whole, and the headloss formula alone.
// The root is compared and captured as its network-root image.

#include <velto/app/hydraulic_data.h>

#include "hydraulic_data_edit_sequence.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_validation.h>

namespace velto::app {

using namespace velto::model;

// Works on copies until every check has passed, so a refused edit leaves the network as it was. An
// unchanged root counts as success but publishes and signals nothing.
bool HydraulicData::setNetworkRootMetadata(const NetworkHydraulic& root) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  NetworkHydraulic liveRoot = networkHydraulic_;
  // Both copies lose their collections, so entities carried by the given root play no part in the
  // comparison.
  clearHydraulicRootCollections(liveRoot);
  NetworkHydraulic givenRoot = root;
  clearHydraulicRootCollections(givenRoot);
  const QByteArray liveImage = ModelCodec<NetworkHydraulic>::encode(liveRoot);
  const QByteArray givenImage = ModelCodec<NetworkHydraulic>::encode(givenRoot);
  // An empty image cannot be compared, so the edit is refused.
  if (liveImage.isEmpty() || givenImage.isEmpty()) {
    return false;
  }
  if (liveImage == givenImage) {
    return true;
  }
  NetworkHydraulic candidate = networkHydraulic_;
  if (!applyHydraulicRootMetadata(candidate, root)) {
    return false;
  }
  if (!validateHydraulicNetworkWithDependencies(candidate).report.issues.isEmpty()) {
    return false;
  }
  // The root must be watched before the candidate is moved in, while the old state is still there
  // to capture. If that fails, capturing is switched off and the edit is refused.
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.network.root.update"), QString());
  if (logicalEditCaptureEnabled_ && !capture.watch(entityIndex_, networkHydraulic_.uuid)) {
    logicalEditCaptureEnabled_ = false;
    emit signalLogicalEditCaptureFailed(QStringLiteral("Cannot capture hydraulic network metadata"));
    return false;
  }
  const HydraulicHeadlossFormula formula = networkHydraulic_.options_hydraulic.headloss_formula;
  networkHydraulic_ = std::move(candidate);
  // The move replaced the entities' storage, so the index must not go on using what it found
  // before.
  entityIndex_.invalidate();
  if (logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  markNetworkChanged(NetworkChange::Attribute, QUuid());
  if (networkHydraulic_.options_hydraulic.headloss_formula != formula) {
    emit signalSimulationHeadlossFormulaChanged();
  }
  return true;
}

// Goes through the root edit to get its validation and capture. Having no return value, it reports
// a refusal by signal.
void HydraulicData::setSimulationHeadlossFormula(HydraulicHeadlossFormula formula) {
  if (refuseUncapturedEdit()) {
    return;
  }
  if (formula == networkHydraulic_.options_hydraulic.headloss_formula) {
    return;
  }
  NetworkHydraulic root = networkHydraulic_;
  clearHydraulicRootCollections(root);
  root.options_hydraulic.headloss_formula = formula;
  if (!setNetworkRootMetadata(root)) {
    emit signalLogicalEditCaptureFailed(QStringLiteral("Invalid hydraulic headloss setting"));
  }
}

}  // namespace velto::app
