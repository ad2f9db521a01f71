// Three-way field merge of entity records. The properties run over all eighteen entity types with
// seeded random records. Fields are found by reflection of the records, not by the merge's own
// lists, and named from a table of the expected names; so a member missing from a merge list
// shows up as a lost change, and a misnamed field as a wrong conflict name.

#include "support/record_samples.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_field_merge.h>
#include <velto/model/model_fields.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace velto::model {
namespace {

using test::Random;

const QUuid kEntity = QUuid::fromString(QStringLiteral("{0190f3a1-2b3c-7d4e-8f50-617283940a1b}"));

// The entity type key and the merge field names of each record type, in merge order, with the
// seven metadata fields in place of the metadata member.
template <class T>
struct Expected;

#define VELTO_METADATA_NAMES                                                                   \
  "metadata.enabled", "metadata.model_role", "metadata.date_added", "metadata.date_installed", \
      "metadata.description", "metadata.comment", "metadata.tags"
#define VELTO_CURVE_NAMES "id", "uuid", "points", "comment"
#define VELTO_LINK_NAMES "id", "uuid", "node_uuid_from", "node_uuid_to", "vertices"
#define VELTO_EXPECTED(Type, Key, ...)                                             \
  template <>                                                                      \
  struct Expected<Type> {                                                          \
    static constexpr const char* key = Key;                                        \
    static constexpr std::array names = std::to_array<const char*>({__VA_ARGS__}); \
  };

VELTO_EXPECTED(HydraulicPipeMaterial, "hydraulic.pipe_material", "id", "uuid", "description",
               "roughness_by_age")
VELTO_EXPECTED(HydraulicPatternTime, "hydraulic.pattern_time", "id", "uuid", "multipliers", "comment")
VELTO_EXPECTED(HydraulicCurveTankVolume, "hydraulic.curve_tank_volume", VELTO_CURVE_NAMES)
VELTO_EXPECTED(HydraulicCurvePumpHead, "hydraulic.curve_pump_head", VELTO_CURVE_NAMES)
VELTO_EXPECTED(HydraulicCurvePumpEfficiency, "hydraulic.curve_pump_efficiency", VELTO_CURVE_NAMES)
VELTO_EXPECTED(HydraulicCurveValveHeadloss, "hydraulic.curve_valve_headloss", VELTO_CURVE_NAMES)
VELTO_EXPECTED(HydraulicCurveValveCharacteristic, "hydraulic.curve_valve_characteristic", VELTO_CURVE_NAMES)
VELTO_EXPECTED(HydraulicCurveGeneric, "hydraulic.curve_generic", VELTO_CURVE_NAMES)
VELTO_EXPECTED(HydraulicNodeReservoir, "hydraulic.reservoir", "id", "uuid", "coordinate_wgs84",
               "head_input_type", "hydraulic_head_m", "terrain_elevation_m", "hydraulic_head_offset_m",
               "head_pattern_mode", "head_pattern_uuid", "initial_chemical_concentration_mg_per_l",
               "initial_water_age_h", "quality_source", VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicNodeJunction, "hydraulic.junction", "id", "uuid", "coordinate_wgs84",
               "elevation_input_type", "elevation_m", "terrain_elevation_m", "elevation_offset_m", "demands",
               "emitter", "initial_chemical_concentration_mg_per_l", "initial_water_age_h", "quality_source",
               VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicNodeTank, "hydraulic.tank", "id", "uuid", "coordinate_wgs84", "elevation_input_type",
               "bottom_elevation_m", "terrain_elevation_m", "bottom_offset_m", "water_level_initial_m",
               "water_level_minimum_m", "water_level_maximum_m", "geometry_input_type", "diameter_m",
               "cross_section_area_m2", "volume_at_maximum_level_m3", "minimum_volume_m3",
               "volume_curve_uuid", "can_overflow", "initial_chemical_concentration_mg_per_l",
               "initial_water_age_h", "quality_source", "mixing_model", "mixing_fraction",
               "override_bulk_reaction", "bulk_reaction", VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicDemandPoint, "hydraulic.demand_point", "id", "uuid", "coordinate_wgs84", "attachment",
               "demands", "meter", VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicLinkPipe, "hydraulic.pipe", VELTO_LINK_NAMES, "length_calculated_m",
               "length_measured_m", "initial_status", "diameter_mm", "material_uuid", "roughness_mode",
               "roughness_hazen_williams", "roughness_darcy_weisbach_mm", "roughness_chezy_manning",
               "minor_loss_coefficient", "override_bulk_reaction", "bulk_reaction", "override_wall_reaction",
               "wall_reaction", "leak_area_mm2_per_100m", "leak_area_expansion_per_pressure_head_mm2_per_m",
               VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicLinkPump, "hydraulic.pump", VELTO_LINK_NAMES, "definition_type", "constant_power_kw",
               "head_curve_uuid", "initial_speed_ratio", "initial_status", "speed_pattern_uuid",
               "efficiency_input_type", "constant_efficiency_percent", "efficiency_curve_uuid",
               "energy_price_input_type", "energy_price_per_kw_h", "price_pattern_uuid", VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicLinkValve, "hydraulic.valve", VELTO_LINK_NAMES, "type", "setting_pressure_head_m",
               "setting_flow_m3_per_h", "setting_loss_coefficient", "setting_position_percent",
               "head_loss_curve_uuid", "characteristic_curve_uuid", "initial_status", "diameter_mm",
               "minor_loss_coefficient", VELTO_METADATA_NAMES)
VELTO_EXPECTED(HydraulicControlSimple, "hydraulic.control_simple", "id", "uuid", "type", "link_uuid",
               "action", "setting", "trigger_node_uuid", "trigger_water_level_m", "trigger_pressure_head_m",
               "trigger_elapsed_time_s", "trigger_time_of_day_s", "enabled")
VELTO_EXPECTED(HydraulicControlRule, "hydraulic.control_rule", "id", "uuid", "premises", "actions_then",
               "actions_else", "priority", "enabled")
VELTO_EXPECTED(HydraulicMapLabel, "hydraulic.map_label", "id", "uuid", "coordinate_wgs84", "text",
               "anchor_node_uuid")
#undef VELTO_EXPECTED
#undef VELTO_LINK_NAMES
#undef VELTO_CURVE_NAMES
#undef VELTO_METADATA_NAMES

template <class T>
QString keyOf() {
  return QString::fromLatin1(Expected<T>::key);
}

QMap<QString, bool> noChoices() {
  return {};
}

// Gives a value new bytes, keeping it writable.
template <class F>
void changeValue(F& value, Random& random) {
  const QByteArray before = encodeModelField(value);
  for (;;) {
    F candidate = value;
    test::fillRandomly(candidate, random);
    if (encodeModelField(candidate) != before) {
      value = candidate;
      return;
    }
  }
}

// One merge field as the tests see it: found by reflection, named from the expected table.
template <class T>
struct Slot {
  QString name;
  std::function<void(T&, Random&)> change;
  std::function<void(const T&, T&)> copy;  // from, to
  std::function<QByteArray(const T&)> bytes;
};

template <class T, class Get>
Slot<T> makeSlot(Get get) {
  return {QString(), [get](T& record, Random& random) { changeValue(get(record), random); },
          [get](const T& from, T& to) { get(to) = get(from); },
          [get](const T& record) { return encodeModelField(get(record)); }};
}

template <class T, std::size_t I>
void addSlots(std::vector<Slot<T>>& fieldSlots) {
  using Field = std::remove_cvref_t<std::tuple_element_t<I, decltype(test::fieldsOf(std::declval<T&>()))>>;
  const auto member = [](auto& record) -> auto& {
    return std::get<I>(test::fieldsOf(record));
  };
  if constexpr (std::is_same_v<Field, EntityMetadata>) {
    [&]<std::size_t... J>(std::index_sequence<J...>) {
      (fieldSlots.push_back(makeSlot<T>([member](auto& record) -> auto& {
        return std::get<J>(test::fieldsOf(member(record)));
      })),
       ...);
    }
    (std::make_index_sequence<test::fieldCount<EntityMetadata>()>{});
  } else {
    fieldSlots.push_back(makeSlot<T>(member));
  }
}

template <class T>
std::vector<Slot<T>> slotsOf() {
  std::vector<Slot<T>> fieldSlots;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (addSlots<T, I>(fieldSlots), ...);
  }
  (std::make_index_sequence<test::fieldCount<T>()>{});
  EXPECT_EQ(fieldSlots.size(), Expected<T>::names.size())
      << "members and expected merge fields differ in number";
  for (std::size_t i = 0; i < std::min(fieldSlots.size(), Expected<T>::names.size()); ++i) {
    fieldSlots[i].name = QString::fromLatin1(Expected<T>::names[i]);
  }
  return fieldSlots;
}

template <class T>
T randomEntity(Random& random) {
  T record = test::randomRecord<T>(random);
  record.uuid = kEntity;
  return record;
}

template <class T>
QByteArray image(const T& record) {
  const QByteArray bytes = ModelCodec<T>::encode(record);
  EXPECT_FALSE(bytes.isEmpty());
  return bytes;
}

template <class T>
std::optional<ModelFieldMerge> merge(const T& base, const T& ours, const T& theirs,
                                     const QMap<QString, bool>& resolutions = {}) {
  return mergeModelFields(kEntity, keyOf<T>(), image(base), image(ours), image(theirs), resolutions);
}

// The merged image, after checking that the result is one of its two forms and decodes to a
// record that encodes to the same bytes.
template <class T>
QByteArray mergedImage(const std::optional<ModelFieldMerge>& result) {
  EXPECT_TRUE(result.has_value());
  if (!result) {
    return {};
  }
  EXPECT_TRUE(result->conflictingFields.isEmpty()) << result->conflictingFields.join(u',').toStdString();
  EXPECT_FALSE(result->mergedImage.isEmpty());
  const std::optional<T> decoded = ModelCodec<T>::decode(result->mergedImage);
  EXPECT_TRUE(decoded.has_value());
  if (decoded) {
    EXPECT_EQ(ModelCodec<T>::encode(*decoded), result->mergedImage);
  }
  return result->mergedImage;
}

QStringList conflicts(const std::optional<ModelFieldMerge>& result) {
  EXPECT_TRUE(result.has_value());
  if (!result) {
    return {QStringLiteral("<no result>")};
  }
  EXPECT_TRUE(result->mergedImage.isEmpty());
  return result->conflictingFields;
}

// Makes theirs change the slot differently from ours, when its type has a third value; tags that
// both sides only appended would merge without a choice, so those are drawn again.
template <class T>
bool changeDifferently(const Slot<T>& slot, const T& base, const T& ours, T& theirs, Random& random) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    T candidate = theirs;
    slot.change(candidate, random);
    bool appendedTags = false;
    if constexpr (requires { base.metadata.tags; }) {
      appendedTags =
          slot.name == QLatin1String("metadata.tags") &&
          mergeAppendedMetadataTags(base.metadata.tags, ours.metadata.tags, candidate.metadata.tags)
              .has_value();
    }
    if (slot.bytes(candidate) != slot.bytes(ours) && slot.bytes(candidate) != slot.bytes(base) &&
        !appendedTags) {
      slot.copy(candidate, theirs);
      return true;
    }
  }
  return false;
}

template <class T>
bool isUuid(const Slot<T>& slot) {
  return slot.name == QLatin1String("uuid");
}

template <class T>
class FieldMergeTest : public ::testing::Test {};

using EntityTypes =
    ::testing::Types<HydraulicPipeMaterial, HydraulicPatternTime, HydraulicCurveTankVolume,
                     HydraulicCurvePumpHead, HydraulicCurvePumpEfficiency, HydraulicCurveValveHeadloss,
                     HydraulicCurveValveCharacteristic, HydraulicCurveGeneric, HydraulicNodeReservoir,
                     HydraulicNodeJunction, HydraulicNodeTank, HydraulicDemandPoint, HydraulicLinkPipe,
                     HydraulicLinkPump, HydraulicLinkValve, HydraulicControlSimple, HydraulicControlRule,
                     HydraulicMapLabel>;

struct KeyName {
  template <class T>
  static std::string GetName(int) {
    return std::string(Expected<T>::key + std::strlen("hydraulic."));
  }
};

TYPED_TEST_SUITE(FieldMergeTest, EntityTypes, KeyName);

TYPED_TEST(FieldMergeTest, LawsHoldByteForByte) {
  using T = TypeParam;
  Random random(101);
  for (int round = 0; round < 25; ++round) {
    const T base = randomEntity<T>(random);
    const T x = randomEntity<T>(random);
    const T y = randomEntity<T>(random);
    EXPECT_EQ(mergedImage<T>(merge(base, x, base)), image(x));
    EXPECT_EQ(mergedImage<T>(merge(base, base, y)), image(y));
    EXPECT_EQ(mergedImage<T>(merge(base, x, x)), image(x));
    EXPECT_EQ(mergedImage<T>(merge(base, base, base)), image(base));
  }
}

TYPED_TEST(FieldMergeTest, ChangesOfDifferentFieldsCombine) {
  using T = TypeParam;
  const std::vector<Slot<T>> fieldSlots = slotsOf<T>();
  Random random(202);
  const T base = randomEntity<T>(random);
  for (const Slot<T>& ourSlot : fieldSlots) {
    for (const Slot<T>& theirSlot : fieldSlots) {
      if (&ourSlot == &theirSlot || isUuid(ourSlot) || isUuid(theirSlot)) {
        continue;
      }
      T ours = base;
      T theirs = base;
      ourSlot.change(ours, random);
      theirSlot.change(theirs, random);
      T expected = base;
      ourSlot.copy(ours, expected);
      theirSlot.copy(theirs, expected);
      EXPECT_EQ(mergedImage<T>(merge(base, ours, theirs)), image(expected))
          << "ours changed " << ourSlot.name.toStdString() << ", theirs " << theirSlot.name.toStdString();
    }
  }
}

TYPED_TEST(FieldMergeTest, AFieldBothChangedIsNamedAndResolvedByItsNameOnly) {
  using T = TypeParam;
  const std::vector<Slot<T>> fieldSlots = slotsOf<T>();
  Random random(303);
  const T base = randomEntity<T>(random);
  for (const Slot<T>& slot : fieldSlots) {
    if (isUuid(slot)) {
      continue;
    }
    SCOPED_TRACE(slot.name.toStdString());
    T ours = base;
    T theirs = base;
    slot.change(ours, random);
    if (!changeDifferently(slot, base, ours, theirs, random)) {
      continue;  // a flag or a two-valued choice: both sides can only change it alike
    }
    EXPECT_EQ(conflicts(merge(base, ours, theirs)), QStringList{slot.name});

    // Entries for every other field, for the bare "metadata" and for names that are no field.
    QMap<QString, bool> others;
    for (const Slot<T>& other : fieldSlots) {
      if (&other != &slot) {
        others.insert(other.name, true);
      }
    }
    others.insert(QStringLiteral("metadata"), true);
    others.insert(slot.name.toUpper(), true);
    others.insert(slot.name + QLatin1Char(' '), true);
    EXPECT_EQ(conflicts(merge(base, ours, theirs, others)), QStringList{slot.name});

    EXPECT_EQ(mergedImage<T>(merge(base, ours, theirs, {{slot.name, true}})), image(theirs));
    EXPECT_EQ(mergedImage<T>(merge(base, ours, theirs, {{slot.name, false}})), image(ours));
  }
}

TYPED_TEST(FieldMergeTest, ConflictsStandInMergeOrderAndResolveOneByOne) {
  using T = TypeParam;
  const std::vector<Slot<T>> fieldSlots = slotsOf<T>();
  Random random(404);
  for (int round = 0; round < 30; ++round) {
    const T base = randomEntity<T>(random);
    T ours = base;
    T theirs = base;
    T expected = base;
    QStringList both;
    QMap<QString, bool> choices;
    std::vector<const Slot<T>*> chosen;
    for (const Slot<T>& slot : fieldSlots) {
      if (isUuid(slot)) {
        continue;
      }
      switch (random() % 4) {
        // A choice for a field that one side or neither changed has no effect.
        case 0:
          slot.change(ours, random);
          slot.copy(ours, expected);
          choices.insert(slot.name, true);
          break;
        case 1:
          slot.change(theirs, random);
          slot.copy(theirs, expected);
          choices.insert(slot.name, false);
          break;
        case 2: {
          slot.change(ours, random);
          if (!changeDifferently(slot, base, ours, theirs, random)) {
            slot.copy(ours, theirs);
            slot.copy(ours, expected);
            break;
          }
          const bool takeTheirs = test::chance(random, 0.5);
          slot.copy(takeTheirs ? theirs : ours, expected);
          both.append(slot.name);
          choices.insert(slot.name, takeTheirs);
          break;
        }
        default:
          choices.insert(slot.name, test::chance(random, 0.5));
          break;
      }
    }
    if (!both.isEmpty()) {
      EXPECT_EQ(conflicts(merge(base, ours, theirs)), both);
    }

    // Choices for some of the conflicts leave the rest, still in merge order.
    QMap<QString, bool> some;
    QStringList rest;
    for (const QString& name : std::as_const(both)) {
      if (test::chance(random, 0.5)) {
        some.insert(name, choices.value(name));
      } else {
        rest.append(name);
      }
    }
    if (!rest.isEmpty()) {
      EXPECT_EQ(conflicts(merge(base, ours, theirs, some)), rest);
    }
    EXPECT_EQ(mergedImage<T>(merge(base, ours, theirs, choices)), image(expected));
  }
}

template <class T>
using ForeignType = std::conditional_t<std::is_same_v<T, HydraulicMapLabel>, HydraulicControlRule,
                                       std::conditional_t<std::is_same_v<T, HydraulicCurvePumpHead>,
                                                          HydraulicCurvePumpEfficiency, HydraulicMapLabel>>;

TYPED_TEST(FieldMergeTest, InputsThatCannotBeMergedByFieldsGiveNothing) {
  using T = TypeParam;
  Random random(505);
  const T record = randomEntity<T>(random);
  const QByteArray good = image(record);
  const QString key = keyOf<T>();
  const auto mergeWith = [&](const QByteArray& base, const QByteArray& ours, const QByteArray& theirs) {
    return mergeModelFields(kEntity, key, base, ours, theirs, noChoices());
  };
  ASSERT_TRUE(mergeWith(good, good, good).has_value());

  for (const QString& wrongKey :
       {key.toUpper(), key + QLatin1Char(' '), QLatin1Char(' ') + key,
        QString(key).replace(0, 1, QLatin1Char('H')), QString(key).remove(QLatin1Char('_')),
        key.mid(int(std::strlen("hydraulic."))), QString(), QStringLiteral("hydraulic.network")}) {
    if (wrongKey != key) {
      EXPECT_FALSE(mergeModelFields(kEntity, wrongKey, good, good, good, noChoices()).has_value())
          << wrongKey.toStdString();
    }
  }
  EXPECT_FALSE(mergeModelFields(QUuid(), key, good, good, good, noChoices()).has_value());

  T otherEntity = record;
  otherEntity.uuid = QUuid::fromString(QStringLiteral("{0190f3a1-2b3c-7d4e-8f50-617283940a1c}"));
  ForeignType<T> foreign = randomEntity<ForeignType<T>>(random);
  const std::vector<std::pair<const char*, QByteArray>> bad = {
      {"empty", QByteArray()},
      {"another entity", image(otherEntity)},
      {"another record type", image(foreign)},
      {"a byte appended", good + QByteArray(1, '\0')},
      {"the last byte cut", good.chopped(1)},
      {"a foreign header", ModelCodec<T>::encodeTyped(record, ModelCodec<ForeignType<T>>::typeName())},
  };
  for (const auto& [what, bytes] : bad) {
    EXPECT_FALSE(mergeWith(bytes, good, good).has_value()) << "base: " << what;
    EXPECT_FALSE(mergeWith(good, bytes, good).has_value()) << "ours: " << what;
    EXPECT_FALSE(mergeWith(good, good, bytes).has_value()) << "theirs: " << what;
  }
  const QByteArray foreignImage = image(foreign);
  EXPECT_FALSE(mergeWith(foreignImage, foreignImage, foreignImage).has_value());
}

// A fixture of one record type, for the cases that need particular values.
HydraulicLinkPipe samplePipe() {
  HydraulicLinkPipe pipe;
  pipe.id = QStringLiteral("P1");
  pipe.uuid = kEntity;
  pipe.vertices = {HydraulicLinkVertex{{8.5, 47.25, std::nullopt}}, HydraulicLinkVertex{{8.6, 47.3, 400.0}}};
  pipe.metadata.tags = {QStringLiteral("a")};
  return pipe;
}

std::optional<ModelFieldMerge> mergePipes(const HydraulicLinkPipe& base, const HydraulicLinkPipe& ours,
                                          const HydraulicLinkPipe& theirs,
                                          const QMap<QString, bool>& choices = {}) {
  return merge(base, ours, theirs, choices);
}

std::optional<HydraulicLinkPipe> mergedPipe(const std::optional<ModelFieldMerge>& result) {
  return ModelCodec<HydraulicLinkPipe>::decode(mergedImage<HydraulicLinkPipe>(result));
}

TEST(FieldMergeEquality, ValuesAreEqualOnlyWhenTheirBytesAre) {
  struct Case {
    const char* what;
    const char* field;
    std::function<void(HydraulicLinkPipe&)> base, ours, theirs;
  };
  const auto set = [](auto member, auto value) {
    return [member, value](HydraulicLinkPipe& pipe) { pipe.*member = value; };
  };
  const auto keep = [](HydraulicLinkPipe&) {};
  const auto reversed = [](HydraulicLinkPipe& pipe) {
    std::reverse(pipe.vertices.begin(), pipe.vertices.end());
  };
  const auto comment = [](QString text) {
    return [text](HydraulicLinkPipe& pipe) { pipe.metadata.comment = text; };
  };
  const std::vector<Case> cases = {
      {"0.0 and -0.0 differ", "diameter_mm", set(&HydraulicLinkPipe::diameter_mm, 0.0),
       set(&HydraulicLinkPipe::diameter_mm, -0.0), set(&HydraulicLinkPipe::diameter_mm, 7.0)},
      {"absent and present 0 differ", "length_measured_m", keep,
       set(&HydraulicLinkPipe::length_measured_m, std::optional<double>(0.0)),
       set(&HydraulicLinkPipe::length_measured_m, std::optional<double>(3.0))},
      {"null and empty texts differ", "id", set(&HydraulicLinkPipe::id, QString()),
       set(&HydraulicLinkPipe::id, QStringLiteral("")), set(&HydraulicLinkPipe::id, QStringLiteral("P2"))},
      {"case counts", "metadata.comment", comment(QStringLiteral("a")), comment(QStringLiteral("A")),
       comment(QStringLiteral("b"))},
      {"texts are not normalised", "metadata.comment", comment(QStringLiteral("caf\u00e9")),
       comment(QStringLiteral("cafe\u0301")), comment(QStringLiteral("cafe"))},
      {"lists compare in order", "vertices", keep, reversed,
       [](HydraulicLinkPipe& pipe) { pipe.vertices[0].coordinate_wgs84.altitude_m = 1.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HydraulicLinkPipe base = samplePipe();
    c.base(base);
    HydraulicLinkPipe ours = base;
    c.ours(ours);
    HydraulicLinkPipe theirs = base;
    c.theirs(theirs);
    // Ours' change is one a comparison of values would miss; it still meets theirs' change.
    EXPECT_EQ(conflicts(mergePipes(base, ours, theirs)), QStringList{QString::fromLatin1(c.field)});
    // Alone, it is taken byte for byte.
    EXPECT_EQ(mergedImage<HydraulicLinkPipe>(mergePipes(base, ours, base)), image(ours));
    EXPECT_EQ(mergedImage<HydraulicLinkPipe>(mergePipes(ours, base, ours)), image(base));
  }
}

TEST(FieldMergeEquality, ImagesHoldingANonFiniteNumberAreRefused) {
  // NaNs have no image: whatever their payload, an image that holds one does not decode.
  HydraulicLinkPipe pipe = samplePipe();
  pipe.diameter_mm = 123.456;
  const QByteArray good = image(pipe);
  const QByteArray diameter = encodeModelField(123.456);
  const qsizetype at = good.indexOf(diameter);
  ASSERT_GE(at, 0);
  for (const char* bits : {"7FF8000000000000", "7FF8000000000001", "FFF0000000000002", "7FF0000000000000"}) {
    QByteArray bad = good;
    bad.replace(at, 8, QByteArray::fromHex(bits));
    EXPECT_FALSE(
        mergeModelFields(kEntity, keyOf<HydraulicLinkPipe>(), good, bad, good, noChoices()).has_value())
        << bits;
  }
}

TEST(FieldMergeRefusal, OnlyCanonicalImagesAreMerged) {
  // Both decode, but the encoder writes them otherwise: a flag byte 2 (read as true), and a tag
  // count FF FF FF FF (read as no tags).
  HydraulicControlSimple control;
  control.uuid = kEntity;
  const QByteArray controlImage = image(control);
  QByteArray flag = controlImage;
  flag[flag.size() - 1] = 2;
  ASSERT_TRUE(ModelCodec<HydraulicControlSimple>::decode(flag).has_value());

  HydraulicLinkPipe pipe = samplePipe();
  pipe.metadata.tags.clear();
  const QByteArray pipeImage = image(pipe);
  QByteArray tags = pipeImage;
  tags.replace(tags.size() - 4, 4, QByteArray(4, char(0xFF)));
  ASSERT_TRUE(ModelCodec<HydraulicLinkPipe>::decode(tags).has_value());

  for (const auto& [key, good, bad] : {std::tuple{keyOf<HydraulicControlSimple>(), controlImage, flag},
                                       std::tuple{keyOf<HydraulicLinkPipe>(), pipeImage, tags}}) {
    EXPECT_FALSE(mergeModelFields(kEntity, key, bad, good, good, noChoices()).has_value());
    EXPECT_FALSE(mergeModelFields(kEntity, key, good, bad, good, noChoices()).has_value());
    EXPECT_FALSE(mergeModelFields(kEntity, key, good, good, bad, noChoices()).has_value());
  }
}

TEST(FieldMergeRefusal, ImagesUpTo4MiBAreMerged) {
  // A pattern's image is 80 bytes plus its texts and multipliers: a comment of this length
  // makes it exactly 4 MiB.
  HydraulicPatternTime pattern;
  pattern.id = QStringLiteral("");
  pattern.uuid = kEntity;
  pattern.comment = QString(qsizetype(2'097'112), QLatin1Char('c'));
  const QByteArray largest = image(pattern);
  ASSERT_EQ(largest.size(), kModelFieldMergeMaximumImageBytes);
  HydraulicPatternTime larger = pattern;
  larger.multipliers = {1.0};
  const QByteArray changed = image(larger);

  const QString key = keyOf<HydraulicPatternTime>();
  EXPECT_EQ(mergedImage<HydraulicPatternTime>(mergeModelFields(kEntity, key, largest, largest, largest, {})),
            largest);
  EXPECT_FALSE(mergeModelFields(kEntity, key, largest, changed, largest, {}).has_value());
  EXPECT_FALSE(mergeModelFields(kEntity, key, largest, largest, changed, {}).has_value());
  EXPECT_FALSE(mergeModelFields(kEntity, key, changed, largest, largest, {}).has_value());
}

TEST(FieldMergeMetadata, AppendedTagsAreKeptFromBothSides) {
  struct Case {
    QStringList base, ours, theirs;
    std::optional<QStringList> merged;
  };
  const QString nullTag;
  const std::vector<Case> cases = {
      {{}, {"b"}, {"c"}, QStringList{"b", "c"}},
      {{"a"}, {"a", "b"}, {"a", "c"}, QStringList{"a", "b", "c"}},
      {{"a"}, {"a", "B"}, {"a", "b"}, QStringList{"a", "B", "b"}},
      {{"a", "a"}, {"a", "a", "b"}, {"a", "a", "c", "d"}, QStringList{"a", "a", "b", "c", "d"}},
      {{""}, {"", "b"}, {"", "c"}, QStringList{"", "b", "c"}},
      {{"a"}, {"a", "b"}, {"a", "b", "c"}, std::nullopt},  // b appended on both sides
      {{"a"}, {"a", "b", "b"}, {"a", "c"}, std::nullopt},  // b appended twice
      {{"a"}, {"a", "a"}, {"a", "c"}, std::nullopt},       // appends a tag base holds
      {{"a"}, {"a", ""}, {"a", "c"}, std::nullopt},        // empty tag
      {{"a"}, {"a", "c"}, {"a", nullTag}, std::nullopt},   // null tag
      {{"a"}, {"a", "c"}, {}, std::nullopt},               // theirs removed a
      {{"a"}, {"a", "c"}, {"a"}, std::nullopt},            // theirs appended nothing
      {{"a", "b"}, {"a", "b", "c"}, {"b", "a", "d"}, std::nullopt},
      {{"a"}, {"A", "b"}, {"a", "c"}, std::nullopt},
      {{""}, {nullTag, "b"}, {"", "c"}, std::nullopt},  // ours changed the empty tag to a null one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.base.join(u',') + u'|' + c.ours.join(u',') + u'|' + c.theirs.join(u',')).toStdString());
    const std::optional<QStringList> merged = mergeAppendedMetadataTags(c.base, c.ours, c.theirs);
    ASSERT_EQ(merged.has_value(), c.merged.has_value());
    if (merged) {
      EXPECT_EQ(*merged, *c.merged);
      // Tags keep their null state, which the image records.
      EXPECT_EQ(encodeModelField(*merged), encodeModelField(*c.merged));
    }
  }
}

TEST(FieldMergeMetadata, SubFieldsAndTagsMergeOneByOne) {
  const HydraulicLinkPipe base = samplePipe();
  HydraulicLinkPipe ours = base;
  HydraulicLinkPipe theirs = base;
  ours.metadata.comment = QStringLiteral("ours");
  ours.metadata.tags.append(QStringLiteral("b"));
  ours.metadata.date_installed = QDate(2020, 5, 1);
  theirs.metadata.description = QStringLiteral("theirs");
  theirs.metadata.tags.append(QStringLiteral("c"));
  theirs.metadata.model_role = EntityModelRole::PlannedAsset;

  // A choice for the tags has no effect when both sides only appended.
  const std::optional<HydraulicLinkPipe> merged =
      mergedPipe(mergePipes(base, ours, theirs, {{QStringLiteral("metadata.tags"), false}}));
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(merged->metadata.comment, QStringLiteral("ours"));
  EXPECT_EQ(merged->metadata.description, QStringLiteral("theirs"));
  EXPECT_EQ(merged->metadata.date_installed, QDate(2020, 5, 1));
  EXPECT_EQ(merged->metadata.model_role, EntityModelRole::PlannedAsset);
  EXPECT_EQ(merged->metadata.tags, (QStringList{"a", "b", "c"}));

  // Tags edited otherwise fall back to the choices.
  ours.metadata.tags = {QStringLiteral("x")};
  theirs.metadata.tags = {QStringLiteral("a"), QStringLiteral("y")};
  EXPECT_EQ(conflicts(mergePipes(base, ours, theirs, {{QStringLiteral("metadata"), true}})),
            QStringList{QStringLiteral("metadata.tags")});
  const std::optional<HydraulicLinkPipe> chosen =
      mergedPipe(mergePipes(base, ours, theirs, {{QStringLiteral("metadata.tags"), true}}));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->metadata.tags, theirs.metadata.tags);
}

TEST(FieldMergeMetadata, AMetersOwnMetadataIsPartOfTheMeter) {
  HydraulicDemandPoint base;
  base.uuid = kEntity;
  base.meter = WaterMeter{};
  base.meter->metadata.tags = {QStringLiteral("a")};
  HydraulicDemandPoint ours = base;
  HydraulicDemandPoint theirs = base;
  ours.meter->metadata.tags.append(QStringLiteral("b"));
  theirs.meter->metadata.tags.append(QStringLiteral("c"));
  EXPECT_EQ(conflicts(merge(base, ours, theirs)), QStringList{QStringLiteral("meter")});
}

TEST(FieldMergeOrder, MetadataConflictsComeLastInSubFieldOrder) {
  HydraulicNodeTank base;
  base.uuid = kEntity;
  HydraulicNodeTank ours = base;
  HydraulicNodeTank theirs = base;
  ours.metadata.comment = QStringLiteral("o");
  theirs.metadata.comment = QStringLiteral("t");
  ours.metadata.description = QStringLiteral("o");
  theirs.metadata.description = QStringLiteral("t");
  ours.mixing_fraction = 0.5;
  theirs.mixing_fraction = 0.25;
  ours.diameter_m = 10.0;
  theirs.diameter_m = 12.0;
  // The choices' own order (alphabetical in the map) does not matter.
  EXPECT_EQ(conflicts(merge(base, ours, theirs, {{QStringLiteral("a"), true}})),
            (QStringList{"diameter_m", "mixing_fraction", "metadata.description", "metadata.comment"}));
}

}  // namespace
}  // namespace velto::model
