#include <velto/model/hydraulic_entity_types.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_field_merge.h>
#include <velto/model/model_fields.h>

#include <QSet>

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
  F T::*member;
  const char* name;
};

template <class T, class F>
constexpr MergeField<T, F> mergeField(F T::*member, const char* name) {
  return {member, name};
}

// The merge fields of each record type, in the order of its image. Every member is one merge
// field, named after the member; "metadata" stands for the seven fields of metadataMergeFields.
#define VELTO_MERGE_FIELD(member) mergeField(&Record::member, #member)

constexpr auto metadataMergeFields() {
  using Record = EntityMetadata;
  return std::tuple{mergeField(&Record::enabled, "metadata.enabled"),
                    mergeField(&Record::model_role, "metadata.model_role"),
                    mergeField(&Record::date_added, "metadata.date_added"),
                    mergeField(&Record::date_installed, "metadata.date_installed"),
                    mergeField(&Record::description, "metadata.description"),
                    mergeField(&Record::comment, "metadata.comment"),
                    mergeField(&Record::tags, "metadata.tags")};
}

template <class Record>
constexpr auto mergeFields();

template <>
constexpr auto mergeFields<HydraulicNodeJunction>() {
  using Record = HydraulicNodeJunction;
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
  return std::tuple{VELTO_MERGE_FIELD(id), VELTO_MERGE_FIELD(uuid), VELTO_MERGE_FIELD(points),
                    VELTO_MERGE_FIELD(comment)};
}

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

// The bytes by which one value is compared: exactly the bytes a record image holds for it, empty
// when the value cannot be written.
template <class F>
QByteArray encodedMergeField(const F& value) {
  return encodeModelField(value);
}

// Settles one merge field: the side that changed it wins, an equal change is taken once, and a
// field both sides changed differently goes to the side the resolutions pick or else becomes a
// conflict. The merged record starts as ours, so keeping ours leaves it alone.
template <class T, class F>
void chooseMergeField(const T& base, const T& ours, const T& theirs, T& merged, F T::*member,
                      const char* name, QList<QString>& conflicts, const Resolutions& resolutions) {
  const QByteArray baseBytes = encodedMergeField(base.*member);
  const QByteArray ourBytes = encodedMergeField(ours.*member);
  const QByteArray theirBytes = encodedMergeField(theirs.*member);
  if (baseBytes.isEmpty() || ourBytes.isEmpty() || theirBytes.isEmpty()) {
    conflicts.append(QString::fromLatin1(name));
    return;
  }
  if (ourBytes == theirBytes || theirBytes == baseBytes) {
    merged.*member = ours.*member;
    return;
  }
  if (ourBytes == baseBytes) {
    merged.*member = theirs.*member;
    return;
  }
  if constexpr (std::is_same_v<F, QStringList>) {
    if (std::strcmp(name, "metadata.tags") == 0) {
      if (std::optional<QStringList> tags =
              mergeAppendedMetadataTags(base.*member, ours.*member, theirs.*member)) {
        merged.*member = *std::move(tags);
        return;
      }
    }
  }
  const QString fieldName = QString::fromLatin1(name);
  const auto choice = resolutions.constFind(fieldName);
  if (choice == resolutions.cend()) {
    conflicts.append(fieldName);
    return;
  }
  merged.*member = *choice ? theirs.*member : ours.*member;
}

// Metadata is merged sub-field by sub-field, so that edits of different properties combine.
template <class T>
void chooseMergeField(const T& base, const T& ours, const T& theirs, T& merged, EntityMetadata T::*member,
                      const char* name, QList<QString>& conflicts, const Resolutions& resolutions) {
  if (std::strcmp(name, "metadata") != 0) {
    conflicts.append(QString::fromLatin1(name));
    return;
  }
  std::apply(
      [&](const auto&... field) {
        (chooseMergeField(base.*member, ours.*member, theirs.*member, merged.*member, field.member,
                          field.name, conflicts, resolutions),
         ...);
      },
      metadataMergeFields());
}

// The record of a canonical image of entity entityUuid, or nothing.
template <class T>
std::optional<T> decodeCanonical(const QByteArray& image, const QUuid& entityUuid) {
  std::optional<T> record = ModelCodec<T>::decode(image);
  if (!record || record->uuid != entityUuid || ModelCodec<T>::encode(*record) != image) {
    return std::nullopt;
  }
  return record;
}

template <class T>
std::optional<ModelFieldMerge> mergeFieldsForType(const QUuid& entityUuid, const QByteArray& baseImage,
                                                  const QByteArray& ourImage, const QByteArray& theirImage,
                                                  const Resolutions& resolutions) {
  const std::optional<T> base = decodeCanonical<T>(baseImage, entityUuid);
  const std::optional<T> ours = base ? decodeCanonical<T>(ourImage, entityUuid) : std::nullopt;
  const std::optional<T> theirs = ours ? decodeCanonical<T>(theirImage, entityUuid) : std::nullopt;
  if (!theirs) {
    return std::nullopt;
  }
  T merged = *ours;
  ModelFieldMerge result;
  std::apply(
      [&](const auto&... field) {
        (chooseMergeField(*base, *ours, *theirs, merged, field.member, field.name, result.conflictingFields,
                          resolutions),
         ...);
      },
      mergeFields<T>());
  if (!result.conflictingFields.isEmpty()) {
    return result;
  }
  result.mergedImage = ModelCodec<T>::encode(merged);
  if (result.mergedImage.isEmpty()) {
    return std::nullopt;
  }
  return result;
}

using MergeFunction = std::optional<ModelFieldMerge> (*)(const QUuid&, const QByteArray&, const QByteArray&,
                                                         const QByteArray&, const Resolutions&);

struct MergeEntry {
  const char* key;
  MergeFunction merge;
};

template <class... T>
constexpr std::array<MergeEntry, sizeof...(T)> mergeEntries(std::type_identity<std::tuple<T...>>) {
  return {MergeEntry{HydraulicEntityType<T>::key, &mergeFieldsForType<T>}...};
}

constexpr auto kMergeEntries = mergeEntries(std::type_identity<HydraulicEntityRecordTypes>{});

}  // namespace

std::optional<ModelFieldMerge> mergeModelFields(const QUuid& entityUuid, const QString& entityTypeKey,
                                                const QByteArray& base, const QByteArray& ours,
                                                const QByteArray& theirs, const Resolutions& resolutions) {
  if (entityUuid.isNull()) {
    return std::nullopt;
  }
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

std::optional<QStringList> mergeAppendedMetadataTags(const QStringList& base, const QStringList& ours,
                                                     const QStringList& theirs) {
  const qsizetype shared = base.size();
  if (ours.size() <= shared || theirs.size() <= shared) {
    return std::nullopt;
  }
  // A null tag and an empty one are different values, as in the image.
  const auto same = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
  for (qsizetype i = 0; i < shared; ++i) {
    if (!same(ours[i], base[i]) || !same(theirs[i], base[i])) {
      return std::nullopt;
    }
  }
  QSet<QString> seen(base.cbegin(), base.cend());
  const auto appendNew = [&seen](const QString& tag) {
    if (tag.isEmpty() || seen.contains(tag)) {
      return false;
    }
    seen.insert(tag);
    return true;
  };
  for (qsizetype i = shared; i < ours.size(); ++i) {
    if (!appendNew(ours[i])) {
      return std::nullopt;
    }
  }
  QStringList merged = ours;
  for (qsizetype i = shared; i < theirs.size(); ++i) {
    if (!appendNew(theirs[i])) {
      return std::nullopt;
    }
    merged.append(theirs[i]);
  }
  return merged;
}

}  // namespace velto::model
