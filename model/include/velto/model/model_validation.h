#pragma once

// Reference validation of a network: every node, link and library record has a UUID, UUIDs are
// unique where the network needs them to be, every UUID a record names resolves to a record of the
// right kind, pipe attachments of demand points are consistent and the multi-species model's
// nested identities and references hold. The value rules of the whole network follow in the same
// report. Nothing stops early. All functions are pure and may run on any thread, provided nobody
// changes the network during the call.

#include <velto/model/model_validation_report.h>
#include <velto/model/network_hydraulic.h>

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

namespace velto::model {

// A reference met in the walk: the referring entity (or the network, for its own settings and its
// multi-species model), the UUID it names and the referring field's path.
struct HydraulicReference {
  QUuid source_uuid;
  QUuid target_uuid;
  QString path;
};

struct HydraulicDependency {
  QUuid source_uuid;
  QUuid target_uuid;
};

struct HydraulicValidationResult {
  ModelValidationReport report;
  QList<HydraulicDependency> dependencies;  // every non-null reference, in walk order, duplicates kept
  bool wholeNetwork = true;                 // false when a change was judged by what it touched alone
};

// Reference issues first, then the value issues of validateHydraulicValues.
ModelValidationReport validateHydraulicNetwork(const NetworkHydraulic& network);

// The same report, and the dependencies met on the way.
HydraulicValidationResult validateHydraulicNetworkWithDependencies(const NetworkHydraulic& network);

// One entity a change created, replaced or removed: its UUID and its collection's index in the
// network (pipe_materials 0 to map_labels 17, the order of the network's fields).
struct HydraulicChangedEntity {
  QUuid uuid;
  quint16 collection = 0;
};

// For a UUID, the collections of the network that hold it, as bits (1 << collection index); only
// the bits of nodes, links and libraries are read.
using HydraulicMemberLookup = std::function<quint32(const QUuid&)>;

// The result of validateHydraulicNetworkWithDependencies for a network that a change brought from
// a state that passed validation: only the changed entities (their values, references and
// registration), the references to the removed ones, the demand points on changed pipes and, when
// the root settings changed, the network's own settings are looked at. On success the report is
// empty and the dependencies are those of the changed entities that remain; wherever the change
// leaves any doubt, the whole network is validated and that result returned, so the report is
// always the whole validation's.
HydraulicValidationResult validateHydraulicNetworkChange(const NetworkHydraulic& network,
                                                         const QList<HydraulicChangedEntity>& entities,
                                                         bool rootChanged,
                                                         const HydraulicMemberLookup& members);

// Every non-null reference in walk order, whether it resolves or not.
QList<HydraulicReference> hydraulicReferences(const NetworkHydraulic& network);

}  // namespace velto::model
