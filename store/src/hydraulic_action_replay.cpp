#include "hydraulic_action_replay.h"

#include "hydraulic_network_format.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/model/model_validation.h>
#include <velto/store/hydraulic_history.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velto::zofta::hydraulic {
namespace {

using model::ModelCodec;
using model::ModelEntityEdit;
using model::NetworkHydraulic;

// An empty optional means the edit applied.
using ReplayEditFailure = std::optional<QString>;

// For each UUID of the replayed network, the collections holding it (bit per collection index):
// kept in step with every applied edit, so that an action's validation resolves the references of
// what it touched without registering the whole network again.
using ReplayMembers = HydraulicReplayMembers;

ReplayMembers replayMembersOf(const NetworkHydraulic& network) {
  ReplayMembers members;
  qsizetype count = 0;
  forEachCollection([&](auto index) { count += collectionAt<decltype(index)::value>(network).size(); });
  members.reserve(count);
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    for (const auto& record : collectionAt<i>(network)) {
      members[{record.uuid}] |= quint32(1) << i;
    }
  });
  return members;
}

// What one action touched, for its validation.
struct ReplayActionTouch {
  QList<model::HydraulicChangedEntity> entities;
  bool root = false;
};

// The collection whose record type the MODEL entity type text names.
std::optional<std::size_t> replayCollectionOfType(const QString& type) {
  std::optional<std::size_t> found;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    if (!found && type == ModelCodec<EntityAt<i>>::typeName()) {
      found = i;
    }
  });
  return found;
}

// Only the collections whose records references may name are tracked by bit; the others may
// repeat a UUID, which a bit cannot count.
void trackReplayMember(ReplayMembers* members, const QUuid& uuid, std::size_t collection, bool present) {
  constexpr quint32 kTracked = 0x77FFu;  // libraries, nodes and links
  if (members == nullptr || ((kTracked >> collection) & 1u) == 0) {
    return;
  }
  quint32& bits = (*members)[{uuid}];
  bits = present ? bits | (quint32(1) << collection) : bits & ~(quint32(1) << collection);
}

template <std::size_t I>
ReplayEditFailure replayTypedEdit(NetworkHydraulic& scratch, const ModelEntityEdit& edit,
                                  ReplayMembers* members) {
  using Record = EntityAt<I>;
  auto& collection = collectionAt<I>(scratch);
  qsizetype position = -1;
  for (qsizetype i = 0; i < collection.size(); ++i) {
    if (collection[i].uuid == edit.entityUuid) {
      position = i;
      break;
    }
  }
  if (position >= 0) {
    if (!edit.before) {
      return QStringLiteral("Historical creation collides with existing UUID");
    }
    if (ModelCodec<Record>::encode(collection[position]) != *edit.before) {
      return QStringLiteral("Historical typed before-image mismatch");
    }
  } else if (edit.before) {
    return QStringLiteral("Historical typed before-image mismatch");
  } else if (historicalMemberExists(scratch, edit.entityUuid)) {
    return QStringLiteral("Historical creation collides with existing UUID");
  }
  if (!edit.after) {
    collection.removeAt(position);
    trackReplayMember(members, edit.entityUuid, I, false);
    return std::nullopt;
  }
  const QString prefix = QStringLiteral("Invalid historical typed after-image: ");
  QString reason;
  std::optional<Record> decoded = ModelCodec<Record>::decode(*edit.after, &reason);
  if (!decoded) {
    return prefix + reason;
  }
  // Bytes, not values, are the record's identity: a differently encoded equal value is refused.
  if (decoded->uuid != edit.entityUuid || ModelCodec<Record>::encode(*decoded) != *edit.after) {
    return prefix;
  }
  if (position >= 0) {
    collection[position] = std::move(*decoded);
  } else {
    collection.append(std::move(*decoded));
    trackReplayMember(members, edit.entityUuid, I, true);
  }
  return std::nullopt;
}

ReplayEditFailure replayRootEdit(NetworkHydraulic& scratch, const ModelEntityEdit& edit) {
  if (edit.entityUuid != scratch.uuid || !edit.before || !edit.after ||
      model::hydraulicRootImage(scratch) != *edit.before) {
    return QStringLiteral("Historical root before-image mismatch");
  }
  const QString prefix = QStringLiteral("Invalid historical root after-image: ");
  QString reason;
  const std::optional<NetworkHydraulic> root = model::decodeHydraulicRootImage(*edit.after, &reason);
  if (!root) {
    return prefix + reason;
  }
  if (!model::applyHydraulicRootMetadata(scratch, *root)) {
    return prefix;
  }
  return std::nullopt;
}

ReplayEditFailure replayEdit(NetworkHydraulic& scratch, const ModelEntityEdit& edit, ReplayMembers* members,
                             ReplayActionTouch& touch) {
  if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
    touch.root = true;
    return replayRootEdit(scratch, edit);
  }
  if (edit.entityUuid == scratch.uuid || (!edit.before && !edit.after)) {
    return QStringLiteral("Invalid historical typed edit identity or images");
  }
  const std::optional<std::size_t> collection = replayCollectionOfType(edit.entityType);
  if (!collection) {
    return QStringLiteral("Unknown historical hydraulic entity type: ") + edit.entityType;
  }
  ReplayEditFailure failure;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    if (i == *collection) {
      failure = replayTypedEdit<i>(scratch, edit, members);
    }
  });
  touch.entities.append({edit.entityUuid, quint16(*collection)});
  return failure;
}

// The state after an action, from a valid one before it: what the action touched is validated,
// and the network still encodes (every record it wrote was proven canonical, so only the root's
// settings need encoding again).
bool replayStateValid(const NetworkHydraulic& network, const ReplayActionTouch& touch,
                      const ReplayMembers& members) {
  const model::HydraulicMemberLookup lookup = [&members](const QUuid& uuid) { return members.value({uuid}); };
  return model::validateHydraulicNetworkChange(network, touch.entities, touch.root, lookup)
             .report.issues.isEmpty() &&
         (!touch.root || !model::hydraulicRootImage(network).isEmpty());
}

// One archived action decoded, its identity new to the replay (`seen` takes it); on a failure,
// nothing and the failure's text in `failure`.
// Whether the action's identity is new to the replay (`seen` takes it); otherwise the failure's
// text in `failure`.
bool admitNewArchivedAction(const model::ModelEditTransaction& action, QSet<QUuid>& seen, QString* failure) {
  if (seen.contains(action.transactionUuid)) {
    *failure = QStringLiteral("Duplicate archived history action identity");
    return false;
  }
  seen.insert(action.transactionUuid);
  return true;
}

std::optional<model::ModelEditTransaction> decodeNewArchivedAction(const Bytes& frame, QSet<QUuid>& seen,
                                                                   QString* failure) {
  QString reason;
  std::optional<model::ModelEditTransaction> action =
      model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(frame), &reason);
  if (!action) {
    *failure = QStringLiteral("Invalid archived MODEL action: ") + reason;
    return std::nullopt;
  }
  if (!admitNewArchivedAction(*action, seen, failure)) {
    return std::nullopt;
  }
  return action;
}

}  // namespace

bool historicalMemberExists(const NetworkHydraulic& network, const QUuid& uuid) {
  bool found = false;
  forEachCollection([&](auto index) {
    for (const auto& record : collectionAt<decltype(index)::value>(network)) {
      found = found || record.uuid == uuid;
    }
  });
  return found;
}

namespace {

// Without `validate`, for frames a kept proof already replayed from the same checkpoint: the
// states are the ones the proof passed through, so only the edits are applied, up to the last
// boundary. With `endsProven` the checkpoint and the expected network are not validated whole
// again (the caller loaded both as a load proves them); every state after an action still is.
std::optional<std::vector<NetworkHydraulic>> replayBoundaries(
    const NetworkHydraulic& checkpoint, const NetworkHydraulic* expected, const std::vector<Bytes>& frames,
    const std::vector<unsigned long long>& boundaries, NetworkHydraulic* finalState, QString* error,
    bool validate, bool endsProven = false);

}  // namespace

std::optional<NetworkHydraulic> replayHydraulicActionBoundary(const NetworkHydraulic& checkpoint,
                                                              const NetworkHydraulic* expected,
                                                              const std::vector<Bytes>& frames,
                                                              unsigned long long boundary,
                                                              NetworkHydraulic* finalState, QString* error) {
  std::optional<std::vector<NetworkHydraulic>> states =
      replayHydraulicActionBoundaries(checkpoint, expected, frames, {boundary}, finalState, error);
  if (!states) {
    return std::nullopt;
  }
  return std::move(states->front());
}

std::optional<NetworkHydraulic> replayHydraulicActionsBetweenProvenEnds(const NetworkHydraulic& checkpoint,
                                                                        const NetworkHydraulic& expected,
                                                                        const std::vector<Bytes>& frames,
                                                                        QString* error) {
  std::optional<std::vector<NetworkHydraulic>> states =
      replayBoundaries(checkpoint, &expected, frames, {frames.size()}, nullptr, error, true, true);
  if (!states) {
    return std::nullopt;
  }
  return std::move(states->front());
}

std::optional<std::vector<NetworkHydraulic>> replayHydraulicActionBoundaries(
    const NetworkHydraulic& checkpoint, const NetworkHydraulic* expected, const std::vector<Bytes>& frames,
    const std::vector<unsigned long long>& boundaries, NetworkHydraulic* finalState, QString* error) {
  return replayBoundaries(checkpoint, expected, frames, boundaries, finalState, error, true);
}

std::optional<NetworkHydraulic> provenHydraulicActionBoundary(const NetworkHydraulic& checkpoint,
                                                              const std::vector<Bytes>& frames,
                                                              unsigned long long boundary, QString* error) {
  std::optional<std::vector<NetworkHydraulic>> states =
      replayBoundaries(checkpoint, nullptr, frames, {boundary}, nullptr, error, false);
  if (!states) {
    return std::nullopt;
  }
  return std::move(states->front());
}

namespace {

std::optional<std::vector<NetworkHydraulic>> replayBoundaries(
    const NetworkHydraulic& checkpoint, const NetworkHydraulic* expected, const std::vector<Bytes>& frames,
    const std::vector<unsigned long long>& boundaries, NetworkHydraulic* finalState, QString* error,
    bool validate, bool endsProven) {
  const auto fail = [error](const QString& message) -> std::optional<std::vector<NetworkHydraulic>> {
    if (error) {
      *error = message;
    }
    return std::nullopt;
  };
  if (error) {
    *error = QString();
  }
  if (frames.size() > kMaxReplayActions || boundaries.empty() ||
      std::any_of(boundaries.begin(), boundaries.end(),
                  [&](unsigned long long boundary) { return boundary > frames.size(); })) {
    return fail(QStringLiteral("Historical boundary or action count is out of range"));
  }
  // A checkpoint replayed without validation is a state a proof encoded already: encoding the whole
  // network again would cost more than the frames.
  const bool checkpointEncodes = !validate || !ModelCodec<NetworkHydraulic>::encode(checkpoint).isEmpty();
  QByteArray expectedImage;
  if (expected) {
    expectedImage = ModelCodec<NetworkHydraulic>::encode(*expected);
  }
  if (checkpoint.uuid.isNull() || !checkpointEncodes ||
      (expected && (expected->uuid != checkpoint.uuid || expectedImage.isEmpty()))) {
    return fail(QStringLiteral("Invalid or mismatched historical network checkpoints"));
  }
  if (validate && !endsProven &&
      (!model::validateHydraulicNetworkWithDependencies(checkpoint).report.issues.isEmpty() ||
       (expected && !model::validateHydraulicNetworkWithDependencies(*expected).report.issues.isEmpty()))) {
    return fail(QStringLiteral("Historical checkpoint has invalid model references or values"));
  }
  NetworkHydraulic working = checkpoint;
  std::optional<ReplayMembers> members;
  if (validate) {
    members = replayMembersOf(checkpoint);
  }
  std::vector<NetworkHydraulic> atBoundaries(boundaries.size(), checkpoint);
  QSet<QUuid> seenActions;
  std::uint64_t byteTotal = 0;
  std::uint64_t applied = 0;
  const unsigned long long lastBoundary = *std::max_element(boundaries.begin(), boundaries.end());
  for (const Bytes& frame : frames) {
    if (!validate && !expected && !finalState && applied >= lastBoundary) {
      break;
    }
    if (frame.empty() || frame.size() > kMaxReplayFrameBytes - byteTotal) {
      return fail(QStringLiteral("Historical archive exceeds the supported byte budget"));
    }
    QString failure;
    const std::optional<model::ModelEditTransaction> action =
        decodeNewArchivedAction(frame, seenActions, &failure);
    if (!action) {
      return fail(failure);
    }
    // Edits go to the working state in place: a failure ends the replay, so no copy of the
    // network before the action is ever needed.
    QSet<QUuid> seenEntities;
    ReplayActionTouch touch;
    for (const ModelEntityEdit& edit : action->edits) {
      if (edit.entityUuid.isNull() || seenEntities.contains(edit.entityUuid)) {
        return fail(QStringLiteral("Duplicate or null entity UUID in history action"));
      }
      seenEntities.insert(edit.entityUuid);
      if (const ReplayEditFailure failure = replayEdit(working, edit, members ? &*members : nullptr, touch)) {
        return fail(*failure);
      }
    }
    // Within one action the network may pass through invalid states; only its end must hold. The
    // checkpoint was validated whole and every action since, so each state is judged by what its
    // action touched.
    if (validate && !replayStateValid(working, touch, *members)) {
      return fail(QStringLiteral("Historical action produced an invalid hydraulic state"));
    }
    byteTotal += frame.size();
    ++applied;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
      if (boundaries[i] == applied) {
        atBoundaries[i] = working;
      }
    }
  }
  if (expected && ModelCodec<NetworkHydraulic>::encode(working) != expectedImage) {
    return fail(QStringLiteral("Historical MODEL archive does not cover the immutable network delta"));
  }
  if (finalState) {
    *finalState = working;
  }
  return atBoundaries;
}

}  // namespace

HydraulicReplayMembers hydraulicReplayMembers(const NetworkHydraulic& network) {
  return replayMembersOf(network);
}

namespace {

// The actions `actionAt(i, seen, failure)` gives for i below `count` (nothing on a failure, its
// text in `failure`) applied to `proven`, as extendedProvenHydraulicNetwork says.
template <class ActionAt>
bool extendProvenNetwork(NetworkHydraulic& working, const HydraulicReplayMembers& members, std::size_t count,
                         ActionAt&& actionAt, QString* error) {
  const auto fail = [error](const QString& message) {
    if (error) {
      *error = message;
    }
    return false;
  };
  if (error) {
    *error = QString();
  }
  if (working.uuid.isNull() || count > kMaxReplayActions) {
    return fail(QStringLiteral("Historical boundary or action count is out of range"));
  }
  // Shared with the caller's: no edit below may create or delete, so none of them writes to it.
  ReplayMembers tracked = members;
  QSet<QUuid> seenActions;
  for (std::size_t i = 0; i < count; ++i) {
    QString failure;
    const model::ModelEditTransaction* action = actionAt(i, seenActions, &failure);
    if (!action) {
      return fail(failure);
    }
    QSet<QUuid> seenEntities;
    ReplayActionTouch touch;
    for (const ModelEntityEdit& edit : action->edits) {
      if (edit.entityUuid.isNull() || seenEntities.contains(edit.entityUuid)) {
        return fail(QStringLiteral("Duplicate or null entity UUID in history action"));
      }
      if (!edit.before || !edit.after) {
        return fail(QStringLiteral("Historical action changes the network's membership"));
      }
      seenEntities.insert(edit.entityUuid);
      if (const ReplayEditFailure failure = replayEdit(working, edit, &tracked, touch)) {
        return fail(*failure);
      }
    }
    if (!replayStateValid(working, touch, tracked)) {
      return fail(QStringLiteral("Historical action produced an invalid hydraulic state"));
    }
  }
  return true;
}

}  // namespace

bool extendProvenHydraulicNetworkInPlace(NetworkHydraulic& network, const HydraulicReplayMembers& members,
                                         const std::vector<Bytes>& frames, QString* error) {
  std::optional<model::ModelEditTransaction> held;
  return extendProvenNetwork(
      network, members, frames.size(),
      [&](std::size_t i, QSet<QUuid>& seen, QString* failure) -> const model::ModelEditTransaction* {
        held = decodeNewArchivedAction(frames[i], seen, failure);
        return held ? &*held : nullptr;
      },
      error);
}

bool extendProvenHydraulicNetworkInPlace(NetworkHydraulic& network, const HydraulicReplayMembers& members,
                                         const std::vector<model::ModelEditTransaction>& actions,
                                         QString* error) {
  return extendProvenNetwork(
      network, members, actions.size(),
      [&](std::size_t i, QSet<QUuid>& seen, QString* failure) -> const model::ModelEditTransaction* {
        return admitNewArchivedAction(actions[i], seen, failure) ? &actions[i] : nullptr;
      },
      error);
}

std::optional<NetworkHydraulic> extendedProvenHydraulicNetwork(const NetworkHydraulic& proven,
                                                               const HydraulicReplayMembers& members,
                                                               const std::vector<Bytes>& frames,
                                                               QString* error) {
  NetworkHydraulic working = proven;
  if (!extendProvenHydraulicNetworkInPlace(working, members, frames, error)) {
    return std::nullopt;
  }
  return working;
}

std::optional<NetworkHydraulic> extendedProvenHydraulicNetwork(
    const NetworkHydraulic& proven, const HydraulicReplayMembers& members,
    const std::vector<model::ModelEditTransaction>& actions, QString* error) {
  NetworkHydraulic working = proven;
  if (!extendProvenHydraulicNetworkInPlace(working, members, actions, error)) {
    return std::nullopt;
  }
  return working;
}

namespace {

// The inverses of the actions `actionAt(i, reason)` gives for i below `count` (nothing on a
// failure to read one, its reason in `reason`), as invertedHydraulicActions says.
template <class ActionAt>
std::optional<std::vector<Bytes>> invertActions(std::size_t available, unsigned long long count,
                                                ActionAt&& actionAt, QString* error) {
  const auto fail = [error](const QString& message) -> std::optional<std::vector<Bytes>> {
    if (error) {
      *error = message;
    }
    return std::nullopt;
  };
  if (count > available || count > kMaxReplayActions) {
    return fail(QStringLiteral("Historical boundary or action count is out of range"));
  }
  std::vector<model::ModelEditTransaction> actions;
  actions.reserve(std::size_t(count));
  QSet<QUuid> createdHere;
  QSet<QUuid> touched;
  for (std::size_t i = 0; i < count; ++i) {
    QString reason;
    std::optional<model::ModelEditTransaction> action = actionAt(i, &reason);
    if (!action) {
      return fail(QStringLiteral("Cannot decode unborn draft action: ") + reason);
    }
    for (const ModelEntityEdit& edit : action->edits) {
      if (!touched.contains(edit.entityUuid) && !edit.before) {
        createdHere.insert(edit.entityUuid);
      }
      touched.insert(edit.entityUuid);
      if (!edit.after && !createdHere.contains(edit.entityUuid)) {
        return fail(QStringLiteral("Unborn draft deletion needs original membership order"));
      }
    }
    actions.push_back(std::move(*action));
  }
  std::vector<Bytes> inverted;
  inverted.reserve(actions.size());
  for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
    for (ModelEntityEdit& edit : action->edits) {
      std::swap(edit.before, edit.after);
    }
    QString reason;
    const QByteArray frame = model::ModelEditTransactionCodec::encode(*action, &reason);
    if (frame.isEmpty()) {
      return fail(QStringLiteral("Cannot invert unborn draft action: ") + reason);
    }
    inverted.push_back(bytesFromQByteArray(frame));
  }
  return inverted;
}

}  // namespace

std::optional<std::vector<Bytes>> invertedHydraulicActions(const std::vector<Bytes>& frames,
                                                           unsigned long long count, QString* error) {
  return invertActions(
      frames.size(), count,
      [&](std::size_t i, QString* reason) {
        return model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(frames[i]), reason);
      },
      error);
}

std::optional<std::vector<Bytes>> invertedHydraulicActions(
    const std::vector<model::ModelEditTransaction>& actions, unsigned long long count, QString* error) {
  return invertActions(
      actions.size(), count,
      [&](std::size_t i, QString*) { return std::optional<model::ModelEditTransaction>(actions[i]); }, error);
}

std::optional<NetworkHydraulic> previewVerifiedHydraulicActionBoundary(const NetworkHydraulic& checkpoint,
                                                                       const NetworkHydraulic& expected,
                                                                       const std::vector<Bytes>& frames,
                                                                       unsigned long long boundary,
                                                                       QString* error) {
  return replayHydraulicActionBoundary(checkpoint, &expected, frames, boundary, nullptr, error);
}

}  // namespace velto::zofta::hydraulic
