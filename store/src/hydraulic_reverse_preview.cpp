/*
 * Rebuilds an earlier state of a network by taking archived edits back from a copy of the current
 * one. An edit is undone when the entity still equals the edit's after-image, and its before-image
 * then takes the entity's place, so frames must come newest first. Once the last frame is undone,
 * the result must validate and encode. Any mismatch throws a refusal, which the public function
 * turns into an empty result and a message, and the caller's network stays unchanged.
 */
#include "hydraulic_network_format.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_reverse_preview.h>

namespace velto::zofta::hydraulic {

namespace {

// A refusal of the preview; its text is the whole message.
struct PreviewRefusal {
  QString message;
};

[[noreturn]] void refusePreview(const QString& message) {
  throw PreviewRefusal{message};
}

void undoRootEdit(model::NetworkHydraulic& working, const model::ModelEntityEdit& edit) {
  if (edit.entityUuid != working.uuid || model::hydraulicRootImage(working) != *edit.after) {
    refusePreview(QStringLiteral("Historical root after-image does not match current state"));
  }
  QString error;
  const std::optional<model::NetworkHydraulic> before = model::decodeHydraulicRootImage(*edit.before, &error);
  if (!before || !model::applyHydraulicRootMetadata(working, *before)) {
    refusePreview(QStringLiteral("Historical root before-image is invalid: ") + error);
  }
}

// Takes back one edit of collection I; false when the type is not that collection's.
template <std::size_t I>
bool undoEntityEdit(model::NetworkHydraulic& working, const model::ModelEntityEdit& edit) {
  using T = EntityAt<I>;
  // False here is no failure: it lets `undoEdit` go on to the next collection.
  if (edit.entityType != model::ModelCodec<T>::typeName()) {
    return false;
  }
  // The member is replaced in its slot, so the order of the collection stays as it was.
  auto& collection = collectionAt<I>(working);
  const auto at = std::find_if(collection.begin(), collection.end(),
                               [&](const T& entity) { return entity.uuid == edit.entityUuid; });
  if (at == collection.end()) {
    refusePreview(QStringLiteral("Historical member UUID is not present in its collection"));
  }
  if (model::ModelCodec<T>::encode(*at) != *edit.after) {
    refusePreview(QStringLiteral("Historical entity after-image mismatch"));
  }
  QString error;
  std::optional<T> before = model::ModelCodec<T>::decode(*edit.before, &error);
  // An image that decodes but encodes to other bytes is refused too: the restored entity has to
  // match the after-image of the next older edit byte for byte.
  if (!before || before->uuid != edit.entityUuid || model::ModelCodec<T>::encode(*before) != *edit.before) {
    refusePreview(QStringLiteral("Historical entity before-image is invalid: ") + error);
  }
  *at = std::move(*before);
  return true;
}

void undoEdit(model::NetworkHydraulic& working, const model::ModelEntityEdit& edit) {
  // Also lets the two undo functions dereference both images without a check of their own.
  if (!edit.before || !edit.after) {
    refusePreview(QStringLiteral("Historical create/delete needs membership-order provenance"));
  }
  if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
    undoRootEdit(working, edit);
    return;
  }
  bool known = false;
  // Once one collection has taken the edit, the short circuit keeps the others from being tried.
  forEachCollection(
      [&](auto index) { known = known || undoEntityEdit<decltype(index)::value>(working, edit); });
  if (!known) {
    refusePreview(QStringLiteral("Unknown historical hydraulic entity type: ") + edit.entityType);
  }
}

model::NetworkHydraulic previewOrRefuse(const model::NetworkHydraulic& network,
                                        const std::vector<Bytes>& frames) {
  if (frames.size() > kReversePreviewPageLimit) {
    refusePreview(QStringLiteral("Historical action preview exceeds 100-event page limit"));
  }
  model::NetworkHydraulic working = network;
  for (const Bytes& frame : frames) {
    QString error;
    const std::optional<model::ModelEditTransaction> transaction =
        model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(frame), &error);
    if (!transaction) {
      refusePreview(QStringLiteral("Invalid archived MODEL frame: ") + error);
    }
    for (const model::ModelEntityEdit& edit : transaction->edits) {
      undoEdit(working, edit);
    }
  }
  // Checked once at the end, not per edit: a state halfway through the frames may hold references
  // that an older edit still puts right.
  const model::HydraulicValidationResult validation =
      model::validateHydraulicNetworkWithDependencies(working);
  if (!validation.report.issues.isEmpty()) {
    refusePreview(QStringLiteral("Historical state has invalid model references or values: ") +
                  validation.report.summary());
  }
  if (model::ModelCodec<model::NetworkHydraulic>::encode(working).isEmpty()) {
    refusePreview(QStringLiteral("Historical state cannot be canonically encoded"));
  }
  return working;
}

}  // namespace

std::optional<model::NetworkHydraulic> previewReverseHydraulicActions(const model::NetworkHydraulic& network,
                                                                      const std::vector<Bytes>& frames,
                                                                      QString* error) {
  // Cleared first, so that a text left by an earlier call is not taken for a refusal of this one.
  if (error != nullptr) {
    *error = QString();
  }
  try {
    // Refusals alone become an empty result; other exceptions pass through to the caller.
    return previewOrRefuse(network, frames);
  } catch (const PreviewRefusal& refusal) {
    if (error != nullptr) {
      *error = refusal.message;
    }
    return std::nullopt;
  }
}

}  // namespace velto::zofta::hydraulic
