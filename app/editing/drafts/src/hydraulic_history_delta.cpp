/*
 * Turns one network state into another by applying a JSON delta of entity edits and list moves,
 * and compares or fingerprints whole states. The delta's envelope and source digest are checked
 * first, then a working copy takes the edits, has its removals closed up, takes the moves and is
 * rearranged; its digest must match the delta's target before it replaces the output. Edits and
 * moves keep per-collection state that indexes a list on first use, so each has to be finished
 * before the next stage reads the list. A failure at any step leaves the output as it was.
 */
#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/hydraulic_state_fingerprints.h>

#include "editing_support.h"
#include "hydraulic_collection_table.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_fields.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace velto::app {

namespace {

using editing_detail::isCanonicalUuidText;
using editing_detail::uuidText;
using editing_detail::visitHydraulicCollection;

// A SHA-256 digest is 32 bytes, written as two hex digits each. The empty text that digest gives
// for a network without an image therefore never passes for a fingerprint.
constexpr qsizetype kFingerprintLength = 64;

// Always returns false, so a caller can report and leave in one statement; a null error just drops
// the message.
bool failDelta(QString* error, const QString& message) {
  if (error) {
    *error = message;
  }
  return false;
}

// A non-null UUID written in canonical text.
std::optional<QUuid> canonicalUuid(const QJsonValue& value) {
  // Insisting on canonical text gives each UUID a single spelling, which lets applyDeltaEdit
  // detect repeated entities by comparing texts.
  if (!value.isString() || !isCanonicalUuidText(value.toString())) {
    return std::nullopt;
  }
  const QUuid uuid = QUuid::fromString(value.toString());
  if (uuid.isNull()) {
    return std::nullopt;
  }
  return uuid;
}

// Where each record of one collection sat when the index was made, by UUID: a delta finds the
// entities it names without searching the collection for each.
class HistoryDeltaUuidIndex {
public:
  template <class T>
  explicit HistoryDeltaUuidIndex(const QList<T>& collection) {
    places_.reserve(collection.size());
    for (qsizetype i = 0; i < collection.size(); ++i) {
      const auto found = places_.find(collection.at(i).uuid);
      if (found == places_.end()) {
        places_.insert(collection.at(i).uuid, i);
      } else {
        // A repeated UUID loses its place for good: a third occurrence finds the marker and writes
        // it again. The collection as a whole stays usable, and only a lookup of that UUID reports
        // the duplicate.
        found.value() = kDuplicate;
      }
    }
  }

  // As findUniqueRecord on the collection the index was made of.
  qsizetype find(const QUuid& uuid, bool& duplicate) const {
    // A UUID that is not in the index gives -1, which callers read as "no such record"; a
    // duplicate also returns -1 but sets the flag, so the flag has to be tested first.
    const qsizetype place = places_.value(uuid, -1);
    duplicate = place == kDuplicate;
    return duplicate ? -1 : place;
  }

private:
  // Must differ from -1, the answer for a missing UUID, and from every real place, which is 0 or
  // more.
  static constexpr qsizetype kDuplicate = -2;
  QHash<QUuid, qsizetype> places_;
};

// The edits of one delta on one collection: each entity is edited once at most, so the records
// the edits replace keep the places the index knows as long as the removals wait until the end.
// Additions go after every record that was there, as they would one by one.
class HistoryDeltaCollectionEdits {
public:
  // The two images choose the operation: only after adds, only before removes, both replace. The
  // index is made on the first call and never refreshed, so one object must serve one collection,
  // and nothing else may insert or remove records until finish has run.
  template <class T>
  bool apply(QList<T>& collection, const QUuid& id, const std::optional<QByteArray>& before,
             const std::optional<QByteArray>& after, QString* error) {
    if (!index_) {
      index_.emplace(collection);
    }
    bool duplicate = false;
    const qsizetype index = index_->find(id, duplicate);
    if (duplicate) {
      return failDelta(error,
                       QCoreApplication::translate("HydraulicHistoryDelta", "Duplicate History entity UUID"));
    }
    // A before-image must be given exactly when the record exists. This refuses adding an entity
    // that is already there as well as replacing or removing one that is not.
    if ((index >= 0) != before.has_value()) {
      return failDelta(error, QCoreApplication::translate("HydraulicHistoryDelta",
                                                          "History membership before-image mismatch"));
    }
    // The stored record must still encode to the very bytes the delta was made against, otherwise
    // the edit would overwrite a different state. Reading through at() does not detach a list that
    // is still shared with the source.
    if (index >= 0 && model::ModelCodec<T>::encode(collection.at(index)) != *before) {
      return failDelta(
          error, QCoreApplication::translate("HydraulicHistoryDelta", "Stale History entity before-image"));
    }
    if (!after) {
      // Only the place is noted. Erasing here would shift the later records: with A, B, C,
      // removing A at once would leave the index pointing at 2 for C, which would then sit at 1.
      removed_.push_back(index);
      return true;
    }
    QString decodeError;
    std::optional<T> decoded = model::ModelCodec<T>::decode(*after, &decodeError);
    // The decoded record must carry the UUID the edit names and encode back to exactly the same
    // bytes. An image that decodes but is written differently is refused, so the bytes in the
    // delta are the bytes a later before-image comparison will produce.
    if (!decoded || decoded->uuid != id || model::ModelCodec<T>::encode(*decoded) != *after) {
      return failDelta(error, QCoreApplication::translate("HydraulicHistoryDelta",
                                                          "Noncanonical History entity after-image: ") +
                                  decodeError);
    }
    if (index >= 0) {
      collection[index] = std::move(*decoded);
    } else {
      // The new record's place is not added to the index. Within a delta that is enough, because
      // applyDeltaEdit refuses a second edit of the same type and id.
      collection.append(std::move(*decoded));
    }
    return true;
  }

  // Closes the gaps of the removed records, in one pass.
  template <class T>
  void finish(QList<T>& collection) {
    if (removed_.empty()) {
      return;
    }
    // Edits may name records in any order, while the pass below walks the list and the removed
    // places together, both ascending.
    std::sort(removed_.begin(), removed_.end());
    qsizetype kept = removed_.front();
    std::size_t next = 0;
    // Survivors slide down over the gaps, starting at the first removed place since nothing before
    // it changes. With A B C D E and places 1 and 3 removed, C goes to 1 and E to 2, kept ends at
    // 3, and the tail from 3 is erased, leaving A C E. Appended records lie in the same range and
    // slide along with the others.
    for (qsizetype read = removed_.front(); read < collection.size(); ++read) {
      if (next < removed_.size() && removed_[next] == read) {
        ++next;
      } else {
        collection[kept++] = std::move(collection[read]);
      }
    }
    collection.erase(collection.begin() + kept, collection.end());
  }

private:
  std::optional<HistoryDeltaUuidIndex> index_;
  std::vector<qsizetype> removed_;
};

// The moves of one delta on one collection, made on the records' places alone; the records
// themselves are arranged once, at the end.
class HistoryDeltaCollectionMoves {
public:
  // Moves take effect one after another, so a position refers to the order left by the moves
  // before it. The collection itself stays untouched until finish, which keeps the index valid and
  // its size a constant bound for positions.
  template <class T>
  bool apply(const QList<T>& collection, const QUuid& id, qint64 position, QString* error) {
    if (!index_) {
      index_.emplace(collection);
      order_.resize(std::size_t(collection.size()));
      std::iota(order_.begin(), order_.end(), qsizetype(0));
      // Both start as the identity and must stay inverse to each other: at_[order_[p]] is p for
      // every place p.
      at_ = order_;
    }
    if (position < 0 || position >= collection.size()) {
      return failDelta(
          error, QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History membership position"));
    }
    bool duplicate = false;
    const qsizetype record = index_->find(id, duplicate);
    if (duplicate) {
      return failDelta(
          error, QCoreApplication::translate("HydraulicHistoryDelta", "Duplicate History move entity UUID"));
    }
    if (record < 0) {
      return failDelta(error, QCoreApplication::translate("HydraulicHistoryDelta",
                                                          "History move refers to missing entity"));
    }
    const std::size_t from = std::size_t(at_[std::size_t(record)]);
    const std::size_t to = std::size_t(position);
    if (from == to) {
      return true;
    }
    // As QList::move: the records in between shift by one towards the place it left.
    const auto first = order_.begin() + std::ptrdiff_t(std::min(from, to));
    // The range takes in both the old and the new place, hence the one added to make its end
    // exclusive.
    const auto last = order_.begin() + std::ptrdiff_t(std::max(from, to)) + 1;
    // Going up, the record leaves the front of the range and re-enters at its back: moving record
    // 0 to place 2 turns 0 1 2 3 into 1 2 0 3. Going down is the mirror image: moving record 3 to
    // place 1 turns 0 1 2 3 into 0 3 1 2.
    if (from < to) {
      std::rotate(first, first + 1, last);
    } else {
      std::rotate(first, last - 1, last);
    }
    // Only places inside the rotated range changed hands, so only those entries of at_ are
    // rewritten. In the first example at_ becomes 2 0 1 3; without this the next move would start
    // from a stale place.
    for (auto it = first; it != last; ++it) {
      at_[std::size_t(*it)] = qsizetype(it - order_.begin());
    }
    moved_ = true;
    return true;
  }

  template <class T>
  void finish(QList<T>& collection) {
    // With no effective move the list is not touched at all, so it keeps sharing its storage with
    // the source.
    if (!moved_) {
      return;
    }
    QList<T> arranged;
    arranged.reserve(collection.size());
    for (const qsizetype record : order_) {
      // order_ holds every old place exactly once, so each record is moved out a single time and
      // none is read after it has been emptied.
      arranged.append(std::move(collection[record]));
    }
    collection = std::move(arranged);
  }

private:
  std::optional<HistoryDeltaUuidIndex> index_;
  std::vector<qsizetype> order_;  // order_[p]: the record at place p now, by its place before the moves
  std::vector<qsizetype> at_;     // at_[r]: where record r is now
  bool moved_ = false;
};

// The arrays below are indexed by the collection table's entry.index, so every index in that table
// must be below this count.
constexpr std::size_t kHistoryDeltaCollections = model::kHydraulicCollectionCount;
using HistoryDeltaEdits = std::array<HistoryDeltaCollectionEdits, kHistoryDeltaCollections>;
using HistoryDeltaMoves = std::array<HistoryDeltaCollectionMoves, kHistoryDeltaCollections>;

// The root can only be replaced, never added or removed, so both images are required and the id
// has to be the network's own. The current root must match the before-image byte for byte before
// the new metadata is applied.
bool applyDeltaRootEdit(model::NetworkHydraulic& working, const QUuid& id,
                        const std::optional<QByteArray>& before, const std::optional<QByteArray>& after,
                        QString* error) {
  if (id != working.uuid || !before || !after || model::hydraulicRootImage(working) != *before) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "History root before-image mismatch"));
  }
  const auto decoded = model::decodeHydraulicRootImage(*after);
  if (!decoded) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History root after-image: ") +
                   QLatin1String(model::kInvalidRootImageMessage));
  }
  if (!model::applyHydraulicRootMetadata(working, *decoded)) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History root after-image: "));
  }
  return true;
}

bool applyDeltaEdit(const QJsonValue& value, model::NetworkHydraulic& working,
                    QSet<std::pair<QString, QString>>& seen, HistoryDeltaEdits& collections, QString* error) {
  if (!value.isObject()) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "History edit is not an object"));
  }
  const QJsonObject edit = value.toObject();
  // The size together with the four named keys rules out extra keys. The two images are only
  // tested for presence here, because null is a valid value for them and means the entity did not
  // exist on that side.
  if (edit.size() != 4 || !edit.value(QLatin1String("type")).isString() ||
      !edit.value(QLatin1String("id")).isString() || !edit.contains(QLatin1String("beforeBase64")) ||
      !edit.contains(QLatin1String("afterBase64"))) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "Malformed History entity edit"));
  }
  const QString type = edit.value(QLatin1String("type")).toString();
  const QString idText = edit.value(QLatin1String("id")).toString();
  const std::optional<QUuid> id = canonicalUuid(edit.value(QLatin1String("id")));
  // Identity is the pair of type and id, so the same UUID may occur under two types but not twice
  // under one. The collection edits rely on this, since their index does not follow additions or
  // replacements.
  if (!id || seen.contains({type, idText})) {
    return failDelta(error, QCoreApplication::translate("HydraulicHistoryDelta",
                                                        "Invalid or duplicate History entity identity"));
  }
  seen.insert({type, idText});
  std::optional<QByteArray> before;
  std::optional<QByteArray> after;
  // Having neither image describes no change and is refused, so an edit without an after-image
  // always carries a before-image and can only reach the removal step for a record that was found.
  if (!HydraulicHistoryDelta::decodeImage(edit.value(QLatin1String("beforeBase64")), before) ||
      !HydraulicHistoryDelta::decodeImage(edit.value(QLatin1String("afterBase64")), after) ||
      (!before && !after)) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "History entity images are invalid"));
  }
  if (type == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
    return applyDeltaRootEdit(working, *id, before, after, error);
  }
  // The visitor's result tells only whether the type names a collection; whether the edit
  // succeeded comes back through applied. When the type is known, error already holds the reason
  // for a failure.
  bool applied = false;
  const bool known = visitHydraulicCollection(type, [&](const auto& entry) {
    applied = collections[entry.index].apply(working.*entry.member, *id, before, after, error);
  });
  if (!known) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "Unknown History entity type: ") + type);
  }
  return applied;
}

bool applyDeltaMove(const QJsonValue& value, model::NetworkHydraulic& working, HistoryDeltaMoves& collections,
                    QString* error) {
  if (!value.isObject()) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "History move is not an object"));
  }
  const QJsonObject move = value.toObject();
  const QJsonValue position = move.value(QLatin1String("position"));
  if (move.size() != 3 || !move.value(QLatin1String("type")).isString() ||
      !move.value(QLatin1String("id")).isString() || !position.isDouble()) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "Malformed History membership move"));
  }
  const std::optional<QUuid> id = canonicalUuid(move.value(QLatin1String("id")));
  if (!id) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History membership UUID"));
  }
  const double number = position.toDouble();
  // Written as a negated range test so that a NaN is refused too. The bounds are checked before
  // the cast to qint64, which is undefined for values out of range; a fraction such as 2.5 fails
  // the floor comparison. Whether the position fits the collection is checked later, in the move
  // itself.
  if (!(number >= 0.0 && number <= double(HydraulicHistoryDelta::kMaximumPosition)) ||
      std::floor(number) != number) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History membership index"));
  }
  bool moved = false;
  const bool known =
      visitHydraulicCollection(move.value(QLatin1String("type")).toString(), [&](const auto& entry) {
        moved = collections[entry.index].apply(working.*entry.member, *id, qint64(number), error);
      });
  if (!known) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "Unknown History membership kind"));
  }
  return moved;
}

// Whether two records of one type hold the same members, byte for byte in memory: numbers bit for
// bit, and texts, lists, UUIDs and dates by their own bytes, so that a text or a list is the same
// only when both share its storage. Same bytes give the same image; the converse need not hold, so
// a record found different is compared by its image. After a copy of a collection every record but
// the edited ones shares its texts and lists with the original, which spares their encodes.
struct HistorySameMemberBytes {
  const char* left = nullptr;
  const char* right = nullptr;
  bool same = true;

  template <class... Fields>
  void fields(const Fields&... members) {
    (member(members), ...);
  }

  // `value` is a member of the left record; its counterpart lies at the same offset in the right.
  template <class T>
  void member(const T& value) {
    if (same) {
      // The reference must point into the left record itself, not at a copy, or the offset would
      // be meaningless on the right. Both records have the same type, so one offset serves both.
      const std::ptrdiff_t offset = reinterpret_cast<const char*>(&value) - left;
      same = sameValue(value, *reinterpret_cast<const T*>(right + offset));
    }
  }

  template <class T>
  static bool sameValue(const T& a, const T& b) {
    if constexpr (model::IsOptional<T>::value) {
      // An optional is not compared as raw bytes, because an empty one may hold leftover bytes in
      // its unused storage. Two empty ones are the same, and values are compared only when both
      // exist.
      return a.has_value() == b.has_value() && (!a || sameValue(*a, *b));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || model::IsQList<T>::value ||
                         std::is_same_v<T, QString> || std::is_same_v<T, QUuid> || std::is_same_v<T, QDate>) {
      // None of these has padding: their bytes are their whole value or their storage's identity.
      return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(T)) == 0;
    } else {
      // Any other member type is taken as a nested record and compared field by field, which keeps
      // padding between its fields out of the comparison.
      return sameRecordBytes(a, b);
    }
  }

  template <class Record>
  static bool sameRecordBytes(const Record& a, const Record& b) {
    HistorySameMemberBytes nested{reinterpret_cast<const char*>(&a), reinterpret_cast<const char*>(&b)};
    model::modelFields(nested, a);
    return nested.same;
  }
};

}  // namespace

// Hashes the encoding of the whole network. An empty encoding gives an empty string rather than
// the hash of no bytes, so such a network cannot match any delta's digest.
QString HydraulicHistoryDelta::digest(const model::NetworkHydraulic& network) {
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(network);
  return image.isEmpty() ? QString() : editing_detail::sha256Hex(image);
}

// Tells whether two networks have the same image without encoding either as a whole. Collections
// are compared place by place, so the same records in another order count as different.
bool HydraulicHistoryDelta::sameImage(const model::NetworkHydraulic& a, const model::NetworkHydraulic& b) {
  bool same = true;
  editing_detail::forEachHydraulicCollection([&](const auto& entry) {
    using Record = typename std::decay_t<decltype(entry)>::Record;
    const auto& left = a.*entry.member;
    const auto& right = b.*entry.member;
    // Lists that share storage are equal without looking at a record, which is the usual case for
    // collections an edit did not touch. The visit cannot be stopped from here, so after a
    // difference the remaining collections just return.
    if (!same || left.isSharedWith(right)) {
      return;
    }
    if (left.size() != right.size()) {
      same = false;
      return;
    }
    for (qsizetype i = 0; i < left.size() && same; ++i) {
      if (HistorySameMemberBytes::sameRecordBytes(left.at(i), right.at(i))) {
        continue;
      }
      const QByteArray image = model::ModelCodec<Record>::encode(left.at(i));
      // Differing bytes prove nothing yet: equal texts in separate storage, or 0.0 and -0.0, end
      // up here and the images decide. An empty image counts as different, even against another
      // empty one.
      same = !image.isEmpty() && image == model::ModelCodec<Record>::encode(right.at(i));
    }
  });
  if (!same) {
    return false;
  }
  // The root image covers what lies outside the collections, and an empty one again counts as no
  // match.
  const QByteArray root = model::hydraulicRootImage(a);
  return !root.isEmpty() && root == model::hydraulicRootImage(b);
}

bool HydraulicHistoryDelta::decodeImage(const QJsonValue& value, std::optional<QByteArray>& image,
                                        QString* error) {
  // Cleared first, so the image is empty after a failure as well as for null; only the return
  // value tells the two apart.
  image.reset();
  if (value.isNull()) {
    return true;
  }
  if (!value.isString()) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History image field"));
  }
  const QString text = value.toString();
  // An empty text is an error, since a missing image is written as null. The length limit is
  // applied before decoding, so an oversized text costs no decode.
  if (text.isEmpty() || text.size() > kMaximumImageCharacters) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History image size"));
  }
  auto decoded = editing_detail::decodeCanonicalBase64(text.toLatin1());
  // Latin-1 turns a character it cannot hold into "?", which is no Base64 character either.
  if (!decoded) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "Noncanonical History base64 image"));
  }
  image = std::move(*decoded);
  return true;
}

// One edit or move alone is a delta's of one entry.
template <class T>
bool HydraulicHistoryDelta::applyEntity(QList<T>& collection, const QUuid& id,
                                        const std::optional<QByteArray>& before,
                                        const std::optional<QByteArray>& after, QString* error) {
  HistoryDeltaCollectionEdits edit;
  if (!edit.apply(collection, id, before, after, error)) {
    return false;
  }
  edit.finish(collection);
  return true;
}

// The position counts places in the final order, after the entity has left its old one. Nothing in
// the collection changes when the move is refused.
template <class T>
bool HydraulicHistoryDelta::moveEntity(QList<T>& collection, const QUuid& id, qint64 position,
                                       QString* error) {
  HistoryDeltaCollectionMoves move;
  if (!move.apply(collection, id, position, error)) {
    return false;
  }
  move.finish(collection);
  return true;
}

// The two templates are defined in this source file, so other sources can link only against the
// types instantiated here. A new record type needs its own line below before they can be called
// for it elsewhere.
#define VELTO_HISTORY_DELTA_INSTANCES(Type)                                                                  \
  template bool HydraulicHistoryDelta::applyEntity<model::Type>(QList<model::Type>&, const QUuid&,           \
                                                                const std::optional<QByteArray>&,            \
                                                                const std::optional<QByteArray>&, QString*); \
  template bool HydraulicHistoryDelta::moveEntity<model::Type>(QList<model::Type>&, const QUuid&, qint64,    \
                                                               QString*);
VELTO_HISTORY_DELTA_INSTANCES(HydraulicPipeMaterial)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicPatternTime)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicCurveTankVolume)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicCurvePumpHead)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicCurvePumpEfficiency)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicCurveValveHeadloss)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicCurveValveCharacteristic)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicCurveGeneric)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicNodeReservoir)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicNodeJunction)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicNodeTank)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicDemandPoint)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicLinkPipe)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicLinkPump)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicLinkValve)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicControlSimple)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicControlRule)
VELTO_HISTORY_DELTA_INSTANCES(HydraulicMapLabel)
#undef VELTO_HISTORY_DELTA_INSTANCES

bool HydraulicHistoryDelta::apply(const QJsonObject& delta, const model::NetworkHydraulic& source,
                                  model::NetworkHydraulic& output, QString* error) {
  // Encodes and hashes the whole source on each call; a caller that already holds the digest can
  // pass it to the other overload.
  return apply(delta, source, digest(source), output, error);
}

// The sourceSha256 argument must be the digest of source: it is compared with the delta's
// fromSha256 but not computed again. The output is assigned only as the last step, after the final
// read of source, so both may be the same object.
bool HydraulicHistoryDelta::apply(const QJsonObject& delta, const model::NetworkHydraulic& source,
                                  const QString& sourceSha256, model::NetworkHydraulic& output,
                                  QString* error, HydraulicStateFingerprints* fingerprints) {
  if (error) {
    error->clear();
  }
  const QJsonValue version = delta.value(QLatin1String("version"));
  const QJsonValue from = delta.value(QLatin1String("fromSha256"));
  const QJsonValue to = delta.value(QLatin1String("toSha256"));
  const QJsonValue edits = delta.value(QLatin1String("edits"));
  const QJsonValue moves = delta.value(QLatin1String("moves"));
  const QJsonValue networkId = delta.value(QLatin1String("networkId"));
  // Exactly these six keys are accepted: a missing one reads as undefined and fails its type test,
  // and the size leaves no room for others. The network id ties the delta to this network.
  if (delta.size() != 6 || !version.isDouble() || version.toDouble() != 1.0 || !networkId.isString() ||
      networkId.toString() != uuidText(source.uuid) || !from.isString() || !to.isString() ||
      !edits.isArray() || !moves.isArray()) {
    return failDelta(error,
                     QCoreApplication::translate("HydraulicHistoryDelta", "Invalid History delta envelope"));
  }
  const QString toSha256 = to.toString();
  if (from.toString().size() != kFingerprintLength || toSha256.size() != kFingerprintLength ||
      from.toString() != sourceSha256) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "History delta source digest mismatch"));
  }
  const QJsonArray editList = edits.toArray();
  const QJsonArray moveList = moves.toArray();
  if (editList.size() > kMaximumEdits || moveList.size() > kMaximumMoves) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "History delta exceeds entity limit"));
  }
  // The collections are implicitly shared lists, so this copy is cheap and a list is duplicated
  // only when it is first written to.
  model::NetworkHydraulic working = source;
  QSet<std::pair<QString, QString>> seen;
  // Each collection's entities are found by an index made on its first edit, and again on its
  // first move, instead of a search of the collection for each.
  HistoryDeltaEdits collectionEdits;
  for (const QJsonValue& edit : editList) {
    if (!applyDeltaEdit(edit, working, seen, collectionEdits, error)) {
      return false;
    }
  }
  // Removals must be closed before the first move, because move positions count the final
  // membership and the moves index the lists anew. With A, B, C and A removed, B is at place 0 for
  // the moves, not at 1.
  editing_detail::forEachHydraulicCollection(
      [&](const auto& entry) { collectionEdits[entry.index].finish(working.*entry.member); });
  HistoryDeltaMoves collectionMoves;
  for (const QJsonValue& move : moveList) {
    if (!applyDeltaMove(move, working, collectionMoves, error)) {
      return false;
    }
  }
  editing_detail::forEachHydraulicCollection(
      [&](const auto& entry) { collectionMoves[entry.index].finish(working.*entry.member); });
  // The whole result is verified, not just the entities named, so edits that each succeeded but
  // add up to another state are refused. A supplied fingerprints object must yield the same text
  // as digest would.
  if ((fingerprints != nullptr ? fingerprints->fingerprint(working) : digest(working)) != toSha256) {
    return failDelta(
        error, QCoreApplication::translate("HydraulicHistoryDelta", "History destination digest mismatch"));
  }
  output = std::move(working);
  return true;
}

}  // namespace velto::app
