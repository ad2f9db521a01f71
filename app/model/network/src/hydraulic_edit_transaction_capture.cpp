/*
 * Records what an edit did to a set of entities by comparing encoded images from before and after
 * it. Callers watch each existing entity before the edit, register new ones after it, and then
 * call finish, which images them again and encodes the differences as one transaction frame.
 * Images come either from a scan of the network or from an entity index, and both routes share the
 * same watch and finish logic. One bad watch spoils the whole capture.
 */
#include <velto/app/hydraulic_edit_transaction_capture.h>

#include <velto/model/hydraulic_collections.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <type_traits>

namespace velto::app {

using namespace velto::model;

namespace {

// One collection's contribution to an image search: every entry with the UUID counts, the last
// one's image stands.
template <class Record>
void search(const QList<Record>& list, const QUuid& uuid,
            HydraulicEditTransactionCapture::EntityImage& result, int& matches) {
  // The loop does not stop at a match, because duplicates have to be counted for the ambiguity
  // check.
  for (const auto& record : list) {
    if (record.uuid == uuid) {
      result.entityType = ModelCodec<Record>::typeName();
      result.image = ModelCodec<Record>::encode(record);
      ++matches;
    }
  }
}

// No image means that the entity is absent. An image that is present but empty is different:
// finish treats it as a failed encoding.
bool present(const HydraulicEditTransactionCapture::EntityImage& state) {
  return state.image.has_value();
}

bool isRoot(const NetworkHydraulic& network, const QUuid& uuid) {
  // Without the null test, a network that has no UUID would match a lookup of a null one.
  return !network.uuid.isNull() && network.uuid == uuid;
}

HydraulicEditTransactionCapture::EntityImage rootImage(const NetworkHydraulic& network) {
  HydraulicEditTransactionCapture::EntityImage result;
  result.entityType = QString::fromLatin1(kNetworkHydraulicRootEntityType);
  result.image = hydraulicRootImage(network);
  return result;
}

}  // namespace

HydraulicEditTransactionCapture::HydraulicEditTransactionCapture(QString operation, QString label)
    : transactionUuid_(createUuidV7()), operation_(std::move(operation)), label_(std::move(label)) {}

HydraulicEditTransactionCapture::EntityImage HydraulicEditTransactionCapture::image(
    const NetworkHydraulic& network, const QUuid& uuid) {
  EntityImage result;
  if (isRoot(network, uuid)) {
    return rootImage(network);
  }
  // The count runs across all collections, so one UUID used by a junction and a pipe gives 2 and
  // is ambiguous.
  int matches = 0;
  forEachHydraulicCollectionEntry(
      [&](const auto& entry) { search(network.*entry.member, uuid, result, matches); });
  result.ambiguous = matches > 1;
  return result;
}

// The last location stands, as the last match of the search does.
HydraulicEditTransactionCapture::EntityImage HydraulicEditTransactionCapture::image(
    HydraulicEntityIndex& index, const QUuid& uuid) {
  const NetworkHydraulic& network = index.network();
  if (isRoot(network, uuid)) {
    return rootImage(network);
  }
  EntityImage result;
  const HydraulicEntityIndex::Locations locations = index.locate(uuid);
  // An absent entity yields an image without a value and is not an error, so it can still be
  // watched.
  if (locations.isEmpty()) {
    return result;
  }
  const HydraulicEntityIndex::Location& last = locations.last();
  withHydraulicCollection(network, last.collection, [&](const auto& list) {
    using Record = typename std::decay_t<decltype(list)>::value_type;
    result.entityType = ModelCodec<Record>::typeName();
    result.image = ModelCodec<Record>::encode(list.at(last.position));
  });
  result.ambiguous = locations.size() > 1;
  return result;
}

bool HydraulicEditTransactionCapture::watch(const NetworkHydraulic& network, const QUuid& uuid) {
  return watchWith(uuid, [&](const QUuid& id) { return image(network, id); });
}

bool HydraulicEditTransactionCapture::watch(HydraulicEntityIndex& index, const QUuid& uuid) {
  return watchWith(uuid, [&](const QUuid& id) { return image(index, id); });
}

template <class Imager>
bool HydraulicEditTransactionCapture::watchWith(const QUuid& uuid, Imager&& imager) {
  if (uuid.isNull()) {
    // Nothing here sets valid_ back to true, so even if the caller ignores the false result,
    // finish will fail instead of giving an incomplete record.
    valid_ = false;
    return false;
  }
  if (watched_.contains(uuid)) {
    return true;  // changes made between two watches of one entity belong to the edit
  }
  EntityImage state = imager(uuid);
  if (state.ambiguous) {
    valid_ = false;
    return false;
  }
  watched_.insert(uuid, std::move(state));
  return true;
}

bool HydraulicEditTransactionCapture::watchCreated(const QUuid& uuid) {
  // A second registration is an error here, unlike in watch: an entity with a before-image cannot
  // also be new.
  if (uuid.isNull() || watched_.contains(uuid)) {
    valid_ = false;
    return false;
  }
  watched_.insert(uuid, EntityImage{});
  return true;
}

std::optional<QByteArray> HydraulicEditTransactionCapture::finish(const NetworkHydraulic& network,
                                                                  QString* error) const {
  return finishWith([&](const QUuid& id) { return image(network, id); }, error);
}

std::optional<QByteArray> HydraulicEditTransactionCapture::finish(HydraulicEntityIndex& index,
                                                                  QString* error) const {
  return finishWith([&](const QUuid& id) { return image(index, id); }, error);
}

template <class Imager>
std::optional<QByteArray> HydraulicEditTransactionCapture::finishWith(Imager&& imager, QString* error) const {
  const auto fail = [&](const char* message) {
    if (error != nullptr) {
      *error = QString::fromLatin1(message);
    }
    return std::nullopt;
  };
  // Clearing the text first lets callers tell two empty results apart: with a message the capture
  // failed, without one nothing had changed.
  if (error != nullptr) {
    error->clear();
  }
  if (!valid_) {
    return fail("Invalid, duplicate or ambiguous hydraulic entity watch");
  }
  ModelEditTransaction transaction;
  transaction.transactionUuid = transactionUuid_;
  transaction.operation = operation_;
  transaction.label = label_;
  for (auto it = watched_.cbegin(); it != watched_.cend(); ++it) {
    const EntityImage& before = it.value();
    const EntityImage after = imager(it.key());
    if (before.ambiguous || after.ambiguous) {
      return fail("Duplicate entity UUID in hydraulic collections");
    }
    // An empty encoding, or a UUID whose entity type differs before and after, cannot be expressed
    // as one edit, so the whole transaction is refused.
    if ((present(before) && before.image->isEmpty()) || (present(after) && after.image->isEmpty()) ||
        (present(before) && present(after) && before.entityType != after.entityType)) {
      return fail("Unable to capture consistent entity image");
    }
    if (before.entityType == after.entityType && present(before) == present(after) &&
        (!present(before) || *before.image == *after.image)) {
      continue;  // unchanged, or absent both before and after
    }
    ModelEntityEdit edit;
    edit.entityUuid = it.key();
    // A created entity has a type only in its after-image and a deleted one only in its
    // before-image, so the side that is present supplies it.
    edit.entityType = present(before) ? before.entityType : after.entityType;
    edit.before = before.image;
    edit.after = after.image;
    transaction.edits.append(std::move(edit));
  }
  // Every watched entity came out unchanged, so there is no transaction to encode.
  if (transaction.edits.isEmpty()) {
    return std::nullopt;
  }
  QByteArray frame = ModelEditTransactionCodec::encode(transaction, error);
  if (frame.isEmpty()) {
    return std::nullopt;
  }
  return frame;
}

}  // namespace velto::app
