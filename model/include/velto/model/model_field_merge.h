#pragma once

// Three-way merge of one entity record, field by field: when both sides of a branch merge changed
// the same entity, each member of its record is taken from the side that changed it, and the
// members that both sides changed differently are named for the caller to choose. Values are
// compared only by the bytes their record image holds for them, so equality is exact (numbers by
// their bits, texts by their code units, lists in order). Pure functions without state; they may
// run on any thread and never throw.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <tuple>

namespace velto::model {

// The eighteen entity record types in the order of their entity type keys.
using HydraulicEntityRecordTypes = HydraulicCollectionRecords<std::tuple>;

// Images larger than this are not merged (this size itself is).
inline constexpr qsizetype kModelFieldMergeMaximumImageBytes = 4'194'304;

// Either a merged image and no conflicts, or conflicts (merge field names in merge order, each
// once) and no image.
struct ModelFieldMerge {
  QByteArray mergedImage;
  QList<QString> conflictingFields;
};

// Merges the base, ours and theirs images of the entity entityUuid, whose record type is named by
// entityTypeKey ("hydraulic.junction"). resolutions picks a side per merge field name (true:
// theirs, false: ours) and is consulted only for fields both sides changed to different values.
// Nothing when the record cannot be merged by fields: a null UUID, an empty image or one over
// kModelFieldMergeMaximumImageBytes, an unknown key, an image that is not the canonical image of
// a record of that type, a record whose UUID is not entityUuid, or a merged record that cannot
// be encoded. The merge makes no check across fields: the merged record may combine values that
// neither side had together, and the caller validates the merged network.
std::optional<ModelFieldMerge> mergeModelFields(const QUuid& entityUuid, const QString& entityTypeKey,
                                                const QByteArray& base, const QByteArray& ours,
                                                const QByteArray& theirs,
                                                const QMap<QString, bool>& resolutions);

// The merged tag list when both sides only appended new, distinct, non-empty tags to the base
// list: base's tags, then ours' appended tags, then theirs'. Nothing otherwise.
std::optional<QStringList> mergeAppendedMetadataTags(const QStringList& base, const QStringList& ours,
                                                     const QStringList& theirs);

}  // namespace velto::model
