/*
 * Merges binary record images three ways, field by field: from a common base and two edited copies
 * of one entity it builds an image that combines both edits, or names the fields on which they
 * clash. mergeModelFields screens the input and picks, by entity type key, an instance of
 * mergeFieldsForType from a table built at compile time. That instance decodes the three images
 * while noting where each field's bytes lie, then walks the type's merge field list and lets
 * chooseMergeField copy one side's bytes per field into the result. Members and byte ranges are
 * paired by position alone, so the lists here must follow the order in which modelFields visits
 * the members. An empty optional means that no merge was possible; clashes come back as names
 * without an image.
 */
#include <velto/model/hydraulic_entity_types.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_field_merge.h>
#include <velto/model/model_fields.h>

#include <QByteArrayView>
#include <QSet>
#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <type_traits>

namespace velto::model {
namespace {

using Resolutions = QMap<QString, bool>;

// One merge field: a member of record type T and the name under which it is resolved and
// reported.
template <class T, class F>
struct MergeField {
  // Lets one generic routine read the same member from the base, our and their record.
  F T::*member;
  // Doubles as the key looked up in the resolutions, so renaming a record member also changes the
  // key that callers must pass.
  const char* name;
};

// Deduces T and F from the member pointer, so the lists below need not spell out member types.
template <class T, class F>
constexpr MergeField<T, F> mergeField(F T::*member, const char* name) {
  return {member, name};
}

// The merge fields of each record type, in the order of its image. Every member is one merge
// field, named after the member; "metadata" stands for the seven fields of metadataMergeFields.
#define VELTO_MERGE_FIELD(member) mergeField(&Record::member, #member)

constexpr auto metadataMergeFields() {
  using Record = EntityMetadata;
  // Names are written out because the macro would stringise the bare member and lose the
  // "metadata." prefix, which keeps metadata.comment apart from a comment member of a record
  // itself.
  return std::tuple{mergeField(&Record::enabled, "metadata.enabled"),
                    mergeField(&Record::model_role, "metadata.model_role"),
                    mergeField(&Record::date_added, "metadata.date_added"),
                    mergeField(&Record::date_installed, "metadata.date_installed"),
                    mergeField(&Record::description, "metadata.description"),
                    mergeField(&Record::comment, "metadata.comment"),
                    mergeField(&Record::tags, "metadata.tags")};
}

// Declared without a body: a record type that lacks a specialization fails to compile as soon as
// the merge table needs its list.
template <class Record>
constexpr auto mergeFields();

template <>
constexpr auto mergeFields<HydraulicNodeJunction>() {
  using Record = HydraulicNodeJunction;
  // Twelve members of its own plus the seven metadata fields give 19 merge fields, so a decoded
  // junction image has 20 entries in ends.
  return std::tuple{VELTO_MERGE_FIELD(id),
                    VELTO_MERGE_FIELD(uuid),
                    VELTO_MERGE_FIELD(coordinate_wgs84),
                    VELTO_MERGE_FIELD(elevation_input_type),
                    VELTO_MERGE_FIELD(elevation_m),
                    VELTO_MERGE_FIELD(terrain_elevation_m),
                    VELTO_MERGE_FIELD(elevation_offset_m),
                    VELTO_MERGE_FIELD(demands),
                    VELTO_MERGE_FIELD(emitter),
                    VELTO_MERGE_FIELD(initial_chemical_concentration_mg_per_l),
                    VELTO_MERGE_FIELD(initial_water_age_h),
                    VELTO_MERGE_FIELD(quality_source),
                    VELTO_MERGE_FIELD(metadata)};
}

template <>
constexpr auto mergeFields<HydraulicNodeReservoir>() {
  using Record = HydraulicNodeReservoir;
  // Mode, value and offset are separate merge fields. If one side changes head_input_type and the
  // other hydraulic_head_m, both changes are taken and no conflict is reported.
  return std::tuple{VELTO_MERGE_FIELD(id),
                    VELTO_MERGE_FIELD(uuid),
                    VELTO_MERGE_FIELD(coordinate_wgs84),
                    VELTO_MERGE_FIELD(head_input_type),
                    VELTO_MERGE_FIELD(hydraulic_head_m),
                    VELTO_MERGE_FIELD(terrain_elevation_m),
                    VELTO_MERGE_FIELD(hydraulic_head_offset_m),
                    VELTO_MERGE_FIELD(head_pattern_mode),
                    VELTO_MERGE_FIELD(head_pattern_uuid),
                    VELTO_MERGE_FIELD(initial_chemical_concentration_mg_per_l),
                    VELTO_MERGE_FIELD(initial_water_age_h),
                    VELTO_MERGE_FIELD(quality_source),
                    VELTO_MERGE_FIELD(metadata)};
}

template <>
constexpr auto mergeFields<HydraulicNodeTank>() {
  using Record = HydraulicNodeTank;
  // The longest list here: 24 members plus seven metadata fields make 31 merge fields and 32
  // entries in ends.
  return std::tuple{VELTO_MERGE_FIELD(id),
                    VELTO_MERGE_FIELD(uuid),
                    VELTO_MERGE_FIELD(coordinate_wgs84),
                    VELTO_MERGE_FIELD(elevation_input_type),
                    VELTO_MERGE_FIELD(bottom_elevation_m),
                    VELTO_MERGE_FIELD(terrain_elevation_m),
                    VELTO_MERGE_FIELD(bottom_offset_m),
                    VELTO_MERGE_FIELD(water_level_initial_m),
                    VELTO_MERGE_FIELD(water_level_minimum_m),
                    VELTO_MERGE_FIELD(water_level_maximum_m),
                    VELTO_MERGE_FIELD(geometry_input_type),
                    VELTO_MERGE_FIELD(diameter_m),
                    VELTO_MERGE_FIELD(cross_section_area_m2),
                    VELTO_MERGE_FIELD(volume_at_maximum_level_m3),
                    VELTO_MERGE_FIELD(minimum_volume_m3),
                    VELTO_MERGE_FIELD(volume_curve_uuid),
                    VELTO_MERGE_FIELD(can_overflow),
                    VELTO_MERGE_FIELD(initial_chemical_concentration_mg_per_l),
                    VELTO_MERGE_FIELD(initial_water_age_h),
                    VELTO_MERGE_FIELD(quality_source),
                    VELTO_MERGE_FIELD(mixing_model),
                    VELTO_MERGE_FIELD(mixing_fraction),
                    VELTO_MERGE_FIELD(override_bulk_reaction),
                    VELTO_MERGE_FIELD(bulk_reaction),
                    VELTO_MERGE_FIELD(metadata)};
}

template <>
constexpr auto mergeFields<HydraulicDemandPoint>() {
  using Record = HydraulicDemandPoint;
  // demands is a single merge field, so two sides that edit different entries of it still clash on
  // the whole member.
  return std::tuple{
      VELTO_MERGE_FIELD(id),         VELTO_MERGE_FIELD(uuid),    VELTO_MERGE_FIELD(coordinate_wgs84),
      VELTO_MERGE_FIELD(attachment), VELTO_MERGE_FIELD(demands), VELTO_MERGE_FIELD(meter),
      VELTO_MERGE_FIELD(metadata)};
}

// The five fields that every link type starts with.
template <class Record>
constexpr auto linkEndMergeFields() {
  return std::tuple{VELTO_MERGE_FIELD(id), VELTO_MERGE_FIELD(uuid), VELTO_MERGE_FIELD(node_uuid_from),
                    VELTO_MERGE_FIELD(node_uuid_to), VELTO_MERGE_FIELD(vertices)};
}

template <>
constexpr auto mergeFields<HydraulicLinkPipe>() {
  using Record = HydraulicLinkPipe;
  // tuple_cat keeps the argument order, so the shared link fields take positions 0 to 4 and
  // length_calculated_m becomes field 5. With the metadata expanded a pipe has 28 merge fields.
  return std::tuple_cat(
      linkEndMergeFields<Record>(),
      std::tuple{
          VELTO_MERGE_FIELD(length_calculated_m), VELTO_MERGE_FIELD(length_measured_m),
          VELTO_MERGE_FIELD(initial_status), VELTO_MERGE_FIELD(diameter_mm), VELTO_MERGE_FIELD(material_uuid),
          VELTO_MERGE_FIELD(roughness_mode), VELTO_MERGE_FIELD(roughness_hazen_williams),
          VELTO_MERGE_FIELD(roughness_darcy_weisbach_mm), VELTO_MERGE_FIELD(roughness_chezy_manning),
          VELTO_MERGE_FIELD(minor_loss_coefficient), VELTO_MERGE_FIELD(override_bulk_reaction),
          VELTO_MERGE_FIELD(bulk_reaction), VELTO_MERGE_FIELD(override_wall_reaction),
          VELTO_MERGE_FIELD(wall_reaction), VELTO_MERGE_FIELD(leak_area_mm2_per_100m),
          VELTO_MERGE_FIELD(leak_area_expansion_per_pressure_head_mm2_per_m), VELTO_MERGE_FIELD(metadata)});
}

template <>
constexpr auto mergeFields<HydraulicLinkPump>() {
  using Record = HydraulicLinkPump;
  return std::tuple_cat(
      linkEndMergeFields<Record>(),
      std::tuple{VELTO_MERGE_FIELD(definition_type), VELTO_MERGE_FIELD(constant_power_kw),
                 VELTO_MERGE_FIELD(head_curve_uuid), VELTO_MERGE_FIELD(initial_speed_ratio),
                 VELTO_MERGE_FIELD(initial_status), VELTO_MERGE_FIELD(speed_pattern_uuid),
                 VELTO_MERGE_FIELD(efficiency_input_type), VELTO_MERGE_FIELD(constant_efficiency_percent),
                 VELTO_MERGE_FIELD(efficiency_curve_uuid), VELTO_MERGE_FIELD(energy_price_input_type),
                 VELTO_MERGE_FIELD(energy_price_per_kw_h), VELTO_MERGE_FIELD(price_pattern_uuid),
                 VELTO_MERGE_FIELD(metadata)});
}

template <>
constexpr auto mergeFields<HydraulicLinkValve>() {
  using Record = HydraulicLinkValve;
  return std::tuple_cat(
      linkEndMergeFields<Record>(),
      std::tuple{VELTO_MERGE_FIELD(type), VELTO_MERGE_FIELD(setting_pressure_head_m),
                 VELTO_MERGE_FIELD(setting_flow_m3_per_h), VELTO_MERGE_FIELD(setting_loss_coefficient),
                 VELTO_MERGE_FIELD(setting_position_percent), VELTO_MERGE_FIELD(head_loss_curve_uuid),
                 VELTO_MERGE_FIELD(characteristic_curve_uuid), VELTO_MERGE_FIELD(initial_status),
                 VELTO_MERGE_FIELD(diameter_mm), VELTO_MERGE_FIELD(minor_loss_coefficient),
                 VELTO_MERGE_FIELD(metadata)});
}

template <>
constexpr auto mergeFields<HydraulicPatternTime>() {
  using Record = HydraulicPatternTime;
  // The whole series counts as one value: if ours alters one multiplier and theirs another, the
  // result is a conflict on "multipliers", not a mixture of both.
  return std::tuple{VELTO_MERGE_FIELD(id), VELTO_MERGE_FIELD(uuid), VELTO_MERGE_FIELD(multipliers),
                    VELTO_MERGE_FIELD(comment)};
}

template <>
constexpr auto mergeFields<HydraulicPipeMaterial>() {
  using Record = HydraulicPipeMaterial;
  return std::tuple{VELTO_MERGE_FIELD(id), VELTO_MERGE_FIELD(uuid), VELTO_MERGE_FIELD(description),
                    VELTO_MERGE_FIELD(roughness_by_age)};
}

// The six curve kinds have the same members and differ only in their point type.
template <class Record>
constexpr auto curveMergeFields() {
  // points is merged as a unit, so a merged curve never mixes points from two sides.
  return std::tuple{VELTO_MERGE_FIELD(id), VELTO_MERGE_FIELD(uuid), VELTO_MERGE_FIELD(points),
                    VELTO_MERGE_FIELD(comment)};
}

// An explicit specialization has to exist before its first use, which here is the instantiation of
// the merge functions for the table at the end of this namespace.
#define VELTO_CURVE_MERGE_FIELDS(Curve) \
  template <>                           \
  constexpr auto mergeFields<Curve>() { \
    return curveMergeFields<Curve>();   \
  }
VELTO_CURVE_MERGE_FIELDS(HydraulicCurveTankVolume)
VELTO_CURVE_MERGE_FIELDS(HydraulicCurvePumpHead)
VELTO_CURVE_MERGE_FIELDS(HydraulicCurvePumpEfficiency)
VELTO_CURVE_MERGE_FIELDS(HydraulicCurveValveHeadloss)
VELTO_CURVE_MERGE_FIELDS(HydraulicCurveValveCharacteristic)
VELTO_CURVE_MERGE_FIELDS(HydraulicCurveGeneric)
#undef VELTO_CURVE_MERGE_FIELDS

template <>
constexpr auto mergeFields<HydraulicControlSimple>() {
  using Record = HydraulicControlSimple;
  // This type has no metadata member; its enabled flag is a direct field and is reported as
  // "enabled", not "metadata.enabled".
  return std::tuple{VELTO_MERGE_FIELD(id),
                    VELTO_MERGE_FIELD(uuid),
                    VELTO_MERGE_FIELD(type),
                    VELTO_MERGE_FIELD(link_uuid),
                    VELTO_MERGE_FIELD(action),
                    VELTO_MERGE_FIELD(setting),
                    VELTO_MERGE_FIELD(trigger_node_uuid),
                    VELTO_MERGE_FIELD(trigger_water_level_m),
                    VELTO_MERGE_FIELD(trigger_pressure_head_m),
                    VELTO_MERGE_FIELD(trigger_elapsed_time_s),
                    VELTO_MERGE_FIELD(trigger_time_of_day_s),
                    VELTO_MERGE_FIELD(enabled)};
}

template <>
constexpr auto mergeFields<HydraulicControlRule>() {
  using Record = HydraulicControlRule;
  // Premises and both action lists are each settled whole. One side's premises can still be
  // combined with the other side's actions, because they are different merge fields.
  return std::tuple{VELTO_MERGE_FIELD(id),           VELTO_MERGE_FIELD(uuid),
                    VELTO_MERGE_FIELD(premises),     VELTO_MERGE_FIELD(actions_then),
                    VELTO_MERGE_FIELD(actions_else), VELTO_MERGE_FIELD(priority),
                    VELTO_MERGE_FIELD(enabled)};
}

template <>
constexpr auto mergeFields<HydraulicMapLabel>() {
  using Record = HydraulicMapLabel;
  return std::tuple{VELTO_MERGE_FIELD(id), VELTO_MERGE_FIELD(uuid), VELTO_MERGE_FIELD(coordinate_wgs84),
                    VELTO_MERGE_FIELD(text), VELTO_MERGE_FIELD(anchor_node_uuid)};
}

#undef VELTO_MERGE_FIELD

// A record decoded from its image together with where the bytes of each merge field lie in the
// image: ends[0] is the end of the header, ends[i + 1] the end of the i-th merge field.
template <class T>
struct FieldImage {
  T record{};
  // A view that owns nothing: the byte array it was made from must outlive this object.
  QByteArrayView image;
  // A type with n merge fields yields n + 1 entries. The inline room of 48 covers the longest
  // list, whose 32 entries therefore need no heap allocation.
  QVarLengthArray<qsizetype, 48> ends;

  // With ends = {30, 50, 66}, field 0 is the 20 bytes from offset 30 and field 1 the 16 bytes from
  // offset 50. Valid only after a successful read and for field below ends.size() - 1.
  QByteArrayView fieldBytes(qsizetype field) const {
    return image.sliced(ends[field], ends[field + 1] - ends[field]);
  }
};

// Reads a record as the image codec does, through the same field lists, noting where each field
// ends; the metadata member is read field by field, as it is merged.
template <class T>
class FieldImageReader {
public:
  // The reader is set up from target.image here, so the view has to be assigned before this object
  // is constructed.
  explicit FieldImageReader(FieldImage<T>& target) : target_(target), reader_(target.image) {}

  bool read() {
    static const QString typeName = ModelCodec<T>::typeName();
    if (!reader_.readHeader(typeName)) {
      return false;
    }
    // Records ends[0], the start of the first field. It has to happen after the header and before
    // modelFields, or each range would be shifted by one.
    markEnd();
    // Calls back into fields() or field() with the record's members, which fills the record and
    // extends ends in one pass.
    modelFields(*this, target_.record);
    // Failure is checked once at the end because the reader remembers it; the offsets noted after
    // a failure mean nothing and are dropped with the record. Left-over bytes also reject the
    // image, since they belong to no field and a merge would lose them.
    return !reader_.failed() && reader_.atEnd();
  }

  // The comma fold runs strictly from left to right, which keeps both the read position and the
  // recorded ends in field order.
  template <class... Fields>
  void fields(Fields&... values) {
    (field(values), ...);
  }

  template <class F>
  void field(F& value) {
    // Metadata gets no end mark of its own. Descending into it records seven ends, matching the
    // seven entries that metadataMergeFields contributes.
    if constexpr (std::is_same_v<F, EntityMetadata>) {
      modelFields(*this, value);
    } else {
      reader_.field(value);
      markEnd();
    }
  }

private:
  // The offset is what has been consumed so far: in a 200-byte image with 150 bytes remaining, the
  // field just read ends at 50.
  void markEnd() { target_.ends.append(target_.image.size() - reader_.remaining()); }

  FieldImage<T>& target_;
  ModelImageReader reader_;
};

// The record of an image of entity entityUuid, or nothing.
template <class T>
std::optional<FieldImage<T>> decodeFieldImage(const QByteArray& image, const QUuid& entityUuid) {
  FieldImage<T> decoded;
  decoded.image = image;
  // Comparing the uuid stops images of different entities from being merged, and means that the
  // uuid field is equal on all sides by the time fields are chosen.
  if (!FieldImageReader<T>(decoded).read() || decoded.record.uuid != entityUuid) {
    return std::nullopt;
  }
  return decoded;
}

// Only images in the form the encoder writes are merged. Then each field's bytes in an image are
// the encoding of the field's value: comparing them compares values exactly, and the image of a
// merged record is the header followed by the chosen bytes of every field. Base is checked whole;
// a field of ours or theirs is checked where its bytes differ from base's, since the same bytes
// read as the same value.
template <class F>
bool isCanonicalField(const F& value, QByteArrayView bytes) {
  // Catches bytes that decode to a valid value but would be written differently, such as a bool
  // stored as 2, which reads as true and is written as 1.
  return encodeModelField(value) == bytes;
}

// State of one merge run, passed through the chooseMergeField calls. It only refers to the decoded
// images and the resolutions, so they must outlive it.
template <class T>
struct MergeSides {
  const FieldImage<T>& base;
  const FieldImage<T>& ours;
  const FieldImage<T>& theirs;
  const Resolutions& resolutions;
  // One counter serves all three images, because images of one type hold the same fields in the
  // same order.
  qsizetype nextField = 0;
  // Once false it stays false, and the whole merge is given up whatever the other fields yield.
  bool canonical = true;
  // Complete only if canonical is still true and conflicts is empty; a conflicting field appends
  // nothing and leaves a gap.
  QByteArray merged;
  QList<QString> conflicts;
};

// Settles one merge field, the next one of the images: the side that changed it wins, an equal
// change is taken once, and a field both sides changed differently goes to the side the
// resolutions pick or else becomes a conflict. R is the record holding the member (the entity
// record, or its metadata).
template <class T, class R, class F>
void chooseMergeField(MergeSides<T>& sides, const R& base, const R& ours, const R& theirs, F R::*member,
                      const char* name) {
  // Advanced before any return, so that the following field reads its own range even when this one
  // is refused or in conflict.
  const qsizetype field = sides.nextField++;
  const QByteArrayView baseBytes = sides.base.fieldBytes(field);
  const QByteArrayView ourBytes = sides.ours.fieldBytes(field);
  const QByteArrayView theirBytes = sides.theirs.fieldBytes(field);
  // Change is judged on bytes, not with the value's operator==, so 0.0 against -0.0 counts as a
  // change.
  const bool oursChanged = ourBytes != baseBytes;
  const bool theirsChanged = theirBytes != baseBytes;
  // Their bytes are skipped when they equal ours, because the first half of the condition has
  // already checked those.
  if ((oursChanged && !isCanonicalField(ours.*member, ourBytes)) ||
      (theirsChanged && theirBytes != ourBytes && !isCanonicalField(theirs.*member, theirBytes))) {
    sides.canonical = false;
    return;
  }
  // Covers three cases. With base 100 these are ours 100 and theirs 100, ours 150 and theirs 100,
  // and both 150; in each of them our bytes are the right result.
  if (!theirsChanged || ourBytes == theirBytes) {
    sides.merged.append(ourBytes);
    return;
  }
  // Only theirs changed, for example base 100, ours 100 and theirs 120, which gives 120.
  if (!oursChanged) {
    sides.merged.append(theirBytes);
    return;
  }
  // Both sides differ from base and from each other from here on. The compile-time test is needed
  // because the tag merge accepts only string lists; the name test then limits it to the metadata
  // tags.
  if constexpr (std::is_same_v<F, QStringList>) {
    if (std::strcmp(name, "metadata.tags") == 0) {
      // Tried before the resolutions, so tags that both sides merely appended are combined even if
      // a side was picked for this field. If the lists cannot be combined, the field is treated
      // like any other clash.
      if (const std::optional<QStringList> tags =
              mergeAppendedMetadataTags(base.*member, ours.*member, theirs.*member)) {
        sides.merged.append(encodeModelField(*tags));
        return;
      }
    }
  }
  const QString fieldName = QString::fromLatin1(name);
  // A lookup by iterator tells a missing resolution apart from a stored false: missing means
  // conflict, false picks ours and true picks theirs.
  const auto choice = sides.resolutions.constFind(fieldName);
  if (choice == sides.resolutions.cend()) {
    sides.conflicts.append(fieldName);
    return;
  }
  sides.merged.append(*choice ? theirBytes : ourBytes);
}

// Metadata is merged sub-field by sub-field, so that edits of different properties combine.
template <class T>
void chooseMergeField(MergeSides<T>& sides, const T& base, const T& ours, const T& theirs,
                      EntityMetadata T::*member, const char* name) {
  if (std::strcmp(name, "metadata") != 0) {
    sides.conflicts.append(QString::fromLatin1(name));
    return;
  }
  // The sub-fields go to the general overload with EntityMetadata as R. Each call advances the
  // shared counter, so the left-to-right order of the fold is essential.
  std::apply(
      [&](const auto&... field) {
        (chooseMergeField(sides, base.*member, ours.*member, theirs.*member, field.member, field.name), ...);
      },
      metadataMergeFields());
}

template <class T>
std::optional<ModelFieldMerge> mergeFieldsForType(const QUuid& entityUuid, const QByteArray& baseImage,
                                                  const QByteArray& ourImage, const QByteArray& theirImage,
                                                  const Resolutions& resolutions) {
  const std::optional<FieldImage<T>> base = decodeFieldImage<T>(baseImage, entityUuid);
  // Re-encoding the whole base record establishes the canonical form for its header and fields at
  // once, which is why chooseMergeField checks only bytes that differ from base.
  if (!base || ModelCodec<T>::encode(base->record) != baseImage) {
    return std::nullopt;
  }
  const std::optional<FieldImage<T>> ours = decodeFieldImage<T>(ourImage, entityUuid);
  // Theirs is decoded only if ours succeeded, so the single test below covers a failure of either.
  const std::optional<FieldImage<T>> theirs =
      ours ? decodeFieldImage<T>(theirImage, entityUuid) : std::nullopt;
  if (!theirs) {
    return std::nullopt;
  }
  MergeSides<T> sides{*base, *ours, *theirs, resolutions, 0, true, {}, {}};
  sides.merged.reserve(ourImage.size());
  // Our header can stand for all three: readHeader accepted the same magic, format version and
  // type name in each image.
  sides.merged.append(ourImage.first(ours->ends[0]));
  std::apply(
      [&](const auto&... field) {
        (chooseMergeField(sides, base->record, ours->record, theirs->record, field.member, field.name), ...);
      },
      mergeFields<T>());
  // Has to come before the conflict check: a list of conflicts drawn from a non-canonical image
  // must not be reported as a usable outcome.
  if (!sides.canonical) {
    return std::nullopt;
  }
  // The partly filled image is dropped and only the names are returned. A caller can add a
  // resolution for each name and merge again.
  if (!sides.conflicts.isEmpty()) {
    return ModelFieldMerge{{}, sides.conflicts};
  }
  return ModelFieldMerge{sides.merged, {}};
}

using MergeFunction = std::optional<ModelFieldMerge> (*)(const QUuid&, const QByteArray&, const QByteArray&,
                                                         const QByteArray&, const Resolutions&);

// Ties an entity type key to the merge function instantiated for that record type, turning a key
// known at run time into a type.
struct MergeEntry {
  const char* key;
  MergeFunction merge;
};

// type_identity carries the tuple type as a plain tag, so the record types can be deduced without
// constructing any record.
template <class... T>
constexpr std::array<MergeEntry, sizeof...(T)> mergeEntries(std::type_identity<std::tuple<T...>>) {
  return {MergeEntry{HydraulicEntityType<T>::key, &mergeFieldsForType<T>}...};
}

// Follows HydraulicEntityRecordTypes, so a type added there gets its entry here once it has a
// mergeFields specialization.
constexpr auto kMergeEntries = mergeEntries(std::type_identity<HydraulicEntityRecordTypes>{});

}  // namespace

std::optional<ModelFieldMerge> mergeModelFields(const QUuid& entityUuid, const QString& entityTypeKey,
                                                const QByteArray& base, const QByteArray& ours,
                                                const QByteArray& theirs, const Resolutions& resolutions) {
  // A null uuid would otherwise match records whose own uuid was never set.
  if (entityUuid.isNull()) {
    return std::nullopt;
  }
  // Size limits are applied to all three images before any of them is decoded, which bounds the
  // work of a call.
  for (const QByteArray* image : {&base, &ours, &theirs}) {
    if (image->isEmpty() || image->size() > kModelFieldMergeMaximumImageBytes) {
      return std::nullopt;
    }
  }
  for (const MergeEntry& entry : kMergeEntries) {
    if (entityTypeKey == QLatin1String(entry.key)) {
      return entry.merge(entityUuid, base, ours, theirs, resolutions);
    }
  }
  return std::nullopt;
}

// Combines two tag lists that both extend base: [a], [a, b] and [a, c] give [a, b, c]. Returns
// nothing when either side did more or less than append, which leaves the choice to the caller.
std::optional<QStringList> mergeAppendedMetadataTags(const QStringList& base, const QStringList& ours,
                                                     const QStringList& theirs) {
  const qsizetype shared = base.size();
  // Each side must have added at least one tag. A list of base's length or shorter was edited in
  // place, cut or left alone, and is no append.
  if (ours.size() <= shared || theirs.size() <= shared) {
    return std::nullopt;
  }
  // A null tag and an empty one are different values, as in the image.
  const auto same = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
  // Base must survive as an unchanged prefix on both sides. For base [a] and ours [x, a], position
  // 0 differs, so an insertion at the front is refused.
  for (qsizetype i = 0; i < shared; ++i) {
    if (!same(ours[i], base[i]) || !same(theirs[i], base[i])) {
      return std::nullopt;
    }
  }
  // Shared by both loops below, so a new tag is checked against base, against its own side and
  // against the other side. Repeats already within base do no harm.
  QSet<QString> seen(base.cbegin(), base.cend());
  const auto appendNew = [&seen](const QString& tag) {
    if (tag.isEmpty() || seen.contains(tag)) {
      return false;
    }
    seen.insert(tag);
    return true;
  };
  // Runs over our additions first, so that seen holds them when theirs are checked.
  for (qsizetype i = shared; i < ours.size(); ++i) {
    if (!appendNew(ours[i])) {
      return std::nullopt;
    }
  }
  // Starts from ours, so our additions precede theirs; swapping the sides changes the order of the
  // result.
  QStringList merged = ours;
  for (qsizetype i = shared; i < theirs.size(); ++i) {
    // A tag added by both sides refuses the merge instead of being taken once: [a, b] and [a, b,
    // c] over base [a] return nothing, because b is already in seen.
    if (!appendNew(theirs[i])) {
      return std::nullopt;
    }
    merged.append(theirs[i]);
  }
  return merged;
}

}  // namespace velto::model
