#pragma once

// What both verified navigations share: the native overlay of record changes over a draft's
// base revision, its lookup, the key set of a stored network, and the pruning of entries that
// change nothing.

#include "hydraulic_network_format.h"

#include <velto/store/hydraulic_history.h>

#include <map>

namespace velto::zofta::hydraulic {

// Key -> record to write, or nothing to remove; keys not present keep their base record.
using NativeOverlay = std::map<ModelKey, std::optional<ModelRecord>>;

// The overlay first (a removal answers nothing), else `base`.
RecordLookup overlayLookup(const NativeOverlay& overlay, RecordLookup base);

// The root key, its membership chunks' keys and their members' keys. `StorageError` corruption
// `badRoot` / `badChunk` for a root or chunk that is missing or of another kind, and
// `repeatedChunk` (when given) for a chunk the root lists twice.
KeySet networkKeySet(const RecordLookup& lookup, const QUuid& network, const char* badRoot,
                     const char* badChunk, const char* repeatedChunk = nullptr);

// The entries that change something against `base`, ascending by key.
std::vector<ModelChange> prunedChanges(const NativeOverlay& overlay, const RecordLookup& base);

// The record `prior` holds once its entity takes the image `image`: the same kind and references
// with the new payload, when the image changes only fields no reference depends on and decodes to
// an entity whose canonical encoding it is (what a rebuild of the whole network writes for it).
std::optional<ModelRecord> fieldStepRecord(const ModelRecord& prior, const QUuid& uuid, const Bytes& image);

// How many plans onto an archive this process has made whole, each network rebuilt and read
// back (a diagnostic: a step a kept plan answers adds none).
std::uint64_t archivePlansMadeWhole();
// Tests: with `whole`, every plan onto an archive is made whole, so that the shorter ways can be
// compared with it.
void makeArchivePlansWhole(bool whole);

// The one way out of a history operation: the message into `error` (when given), nothing out.
struct HistoryFailure {
  QString* error;

  std::nullopt_t operator()(const QString& message) const {
    if (error) {
      *error = message;
    }
    return std::nullopt;
  }
  std::nullopt_t operator()(const std::exception& failure) const {
    return (*this)(QString::fromUtf8(failure.what()));
  }
};

}  // namespace velto::zofta::hydraulic
