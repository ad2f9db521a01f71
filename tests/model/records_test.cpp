// Default records stored and read back, enumeration texts, effective node elevations, roughness by pipe age
// and new identifiers.

#include <velto/model/hydraulic_entity_types.h>
#include <velto/model/hydraulic_pipe_materials.h>
#include <velto/model/model_codec.h>
#include <velto/model/network_hydraulic.h>
#include <velto/model/sha256.h>
#include <velto/model/uuid.h>

#include "sha256_blocks.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include <thread>

namespace velto::model {
namespace {

// The editor creates records from their defaults and the store keeps records as their images:
// every record type's default has an image (no value the image cannot hold), and reading it back
// gives the same record, image for image.
template <class T>
void expectDefaultStoredAndReadBack(const char* type) {
  const QByteArray image = ModelCodec<T>::encode(T{});
  ASSERT_FALSE(image.isEmpty()) << type << ": the default cannot be stored";
  QString error;
  const std::optional<T> read = ModelCodec<T>::decode(image, &error);
  ASSERT_TRUE(read.has_value()) << type << ": " << error.toStdString();
  EXPECT_EQ(ModelCodec<T>::encode(*read), image) << type;
}

TEST(RecordDefaults, EveryDefaultRecordIsStoredAndReadBackUnchanged) {
#define VELTO_EXPECT_DEFAULT_ROUND_TRIP(Type) expectDefaultStoredAndReadBack<Type>(#Type);
  VELTO_MODEL_RECORD_TYPES(VELTO_EXPECT_DEFAULT_ROUND_TRIP)
#undef VELTO_EXPECT_DEFAULT_ROUND_TRIP
}

TEST(RecordEnumerations, TextsAndUnknownValues) {
  EXPECT_EQ(modelEnumText(EntityModelRole::VirtualModelOnly), "Virtual / Model-Only");
  EXPECT_EQ(modelEnumText(HydraulicNodeElevationInputType::TerrainElevationOffset),
            "Terrain Elevation + Offset");
  EXPECT_EQ(modelEnumText(static_cast<HydraulicLinkValveType>(7)), "Unknown");
  EXPECT_EQ(modelEnumText(static_cast<HydraulicLinkValveType>(-1)), "Unknown");
  EXPECT_EQ(hydraulicLinkValveTypeLongText(HydraulicLinkValveType::PCV), "PCV: Positional Control Valve");
  EXPECT_EQ(hydraulicControlRuleKeyword(HydraulicControlRuleOperator::NotEqual), "<>");
  EXPECT_EQ(modelEnumText(HydraulicControlRuleOperator::NotEqual), "!=");
  EXPECT_EQ(ModelEnumInfo<HydraulicControlRuleVariable>::count, 13);
  EXPECT_EQ(ModelEnumInfo<EntityModelRole>::count, 7);
}

TEST(RecordEnumerations, EntityTypeKeys) {
  EXPECT_STREQ(HydraulicEntityType<HydraulicDemandPoint>::key, "hydraulic.demand_point");
  EXPECT_STREQ(HydraulicEntityType<HydraulicCurveValveCharacteristic>::key,
               "hydraulic.curve_valve_characteristic");
  EXPECT_STREQ(HydraulicEntityType<HydraulicMapLabel>::kindWord, "map_label");
}

// Terrain plus offset when the input type says so, otherwise the direct value; the other input's
// fields are ignored either way.
TEST(EffectiveElevation, FollowsEachNodeKindsInputType) {
  using Input = HydraulicNodeElevationInputType;
  HydraulicNodeJunction junction;
  junction.elevation_m = 10.0;
  junction.terrain_elevation_m = 100.0;
  junction.elevation_offset_m = -2.5;
  HydraulicNodeReservoir reservoir;
  reservoir.hydraulic_head_m = 20.0;
  reservoir.terrain_elevation_m = 200.0;
  reservoir.hydraulic_head_offset_m = 4.0;
  HydraulicNodeTank tank;
  tank.bottom_elevation_m = 30.0;
  tank.terrain_elevation_m = 300.0;
  tank.bottom_offset_m = 1.5;
  EXPECT_EQ(effectiveElevationM(junction), 10.0);
  EXPECT_EQ(effectiveElevationM(reservoir), 20.0);
  EXPECT_EQ(effectiveElevationM(tank), 30.0);
  junction.elevation_input_type = Input::TerrainElevationOffset;
  reservoir.head_input_type = Input::TerrainElevationOffset;
  tank.elevation_input_type = Input::TerrainElevationOffset;
  EXPECT_EQ(effectiveElevationM(junction), 97.5);
  EXPECT_EQ(effectiveElevationM(reservoir), 204.0);
  EXPECT_EQ(effectiveElevationM(tank), 301.5);
}

TEST(PipeAge, CountsCalendarYearsOnly) {
  EXPECT_EQ(hydraulicPipeAgeYears(QDate(2000, 6, 30), QDate(2020, 1, 1)), 20);
  EXPECT_EQ(hydraulicPipeAgeYears(QDate(2021, 12, 31), QDate(2021, 1, 1)), 0);
  EXPECT_EQ(hydraulicPipeAgeYears(QDate(2022, 1, 1), QDate(2021, 12, 31)), std::nullopt);
  EXPECT_EQ(hydraulicPipeAgeYears(QDate(), QDate(2021, 12, 31)), std::nullopt);
  EXPECT_EQ(hydraulicPipeAgeYears(QDate(2000, 1, 1), QDate()), std::nullopt);
}

HydraulicPipeMaterialRoughnessAtAge row(qint32 age, std::optional<double> hw, std::optional<double> dw = {}) {
  return {age, hw, dw, std::nullopt};
}

TEST(PipeRoughness, NewestApplicableRowWins) {
  HydraulicPipeMaterial material;
  material.roughness_by_age = {row(0, 140), row(20, 120), row(40, std::nullopt, 0.5)};
  using F = HydraulicHeadlossFormula;
  struct Case {
    F formula;
    qint32 age;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {F::HazenWilliams, 50, 120}, {F::HazenWilliams, 10, 140}, {F::HazenWilliams, 20, 120},
      {F::DarcyWeisbach, 30, {}},  {F::DarcyWeisbach, 40, 0.5}, {F::ChezyManning, 45, {}},
      {F::HazenWilliams, -1, {}},  {static_cast<F>(3), 50, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveHydraulicPipeMaterialRoughness(material, c.formula, c.age), c.expected)
        << "formula " << int(c.formula) << " age " << c.age;
  }
}

TEST(PipeRoughness, UnsortedEqualAndNegativeRows) {
  HydraulicPipeMaterial unsorted;
  unsorted.roughness_by_age = {row(20, 120), row(0, 140)};
  EXPECT_EQ(resolveHydraulicPipeMaterialRoughness(unsorted, HydraulicHeadlossFormula::HazenWilliams, 25),
            120);

  HydraulicPipeMaterial equal;
  equal.roughness_by_age = {row(10, 130), row(10, 125)};
  EXPECT_EQ(resolveHydraulicPipeMaterialRoughness(equal, HydraulicHeadlossFormula::HazenWilliams, 12), 130);

  HydraulicPipeMaterial negative;
  negative.roughness_by_age = {row(-5, 99)};
  EXPECT_EQ(resolveHydraulicPipeMaterialRoughness(negative, HydraulicHeadlossFormula::HazenWilliams, 0),
            std::nullopt);
  EXPECT_EQ(resolveHydraulicPipeMaterialRoughness(HydraulicPipeMaterial{},
                                                  HydraulicHeadlossFormula::HazenWilliams, 5),
            std::nullopt);
}

TEST(UuidV7, LayoutAndOrderAcrossMilliseconds) {
  const QUuid first = createUuidV7();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const QUuid second = createUuidV7();
  for (const QUuid& uuid : {first, second}) {
    const QByteArray bytes = uuid.toRfc4122();
    EXPECT_EQ(uchar(bytes[6]) >> 4, 7);
    EXPECT_EQ(uchar(bytes[8]) >> 6, 2);
    EXPECT_EQ(uuid.variant(), QUuid::DCE);
  }
  EXPECT_LT(first.toRfc4122().left(6), second.toRfc4122().left(6));
  EXPECT_LT(first.toRfc4122(), second.toRfc4122());

  // The first 48 bits are the current Unix time in milliseconds.
  const QByteArray bytes = second.toRfc4122();
  quint64 milliseconds = 0;
  for (int i = 0; i < 6; ++i) {
    milliseconds = (milliseconds << 8) | uchar(bytes[i]);
  }
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  EXPECT_LE(qint64(milliseconds), now);
  EXPECT_GT(qint64(milliseconds), now - 60'000);
}

TEST(UuidV7, RandomBitsDifferWithinOneMillisecond) {
  QSet<QUuid> seen;
  for (int i = 0; i < 1000; ++i) {
    seen.insert(createUuidV7());
  }
  EXPECT_EQ(seen.size(), 1000);
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256(QByteArrayView()).toHex(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The processor's SHA instructions, where present, must give the library hash's digests, whole and
// fed in pieces across block boundaries.
TEST(Sha256, AgreesWithTheLibraryHashAtEveryLength) {
  std::mt19937 random(11);
  QByteArray data(300 + 3 * 65536, Qt::Uninitialized);
  for (char& byte : data) {
    byte = static_cast<char>(random());
  }
  const auto library = [&](qsizetype length) {
    return QCryptographicHash::hash(QByteArrayView(data).first(length), QCryptographicHash::Sha256).toHex();
  };
  for (qsizetype length = 0; length <= 300; ++length) {
    EXPECT_EQ(sha256(QByteArrayView(data).first(length)).toHex(), library(length)) << length;
    std::uint8_t written[32];
    sha256Into(QByteArrayView(data).first(length), written);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(written), 32).toHex(), library(length)) << length;
  }
  for (const qsizetype first : {qsizetype(0), qsizetype(7), qsizetype(64), qsizetype(65), qsizetype(121)}) {
    Sha256Stream pieces;
    pieces.addData(QByteArrayView(data).first(first));
    pieces.addData(QByteArrayView(data).sliced(first, 3));
    pieces.addData(QByteArrayView(data).sliced(first + 3));
    EXPECT_EQ(pieces.result().toHex(), library(data.size())) << first;
  }
}

// The plain compression function and the eight-lane hash, whatever this processor would choose,
// agree with the library hash: messages of every length around the block boundaries, in batches
// that leave lanes idle, refill them unevenly and hold long messages beside short ones.
TEST(Sha256, EveryPathAgreesWithTheLibraryHash) {
  std::mt19937 random(5);
  QByteArray data(4 * 65536, Qt::Uninitialized);
  for (char& byte : data) {
    byte = static_cast<char>(random());
  }
  const auto library = [&](qsizetype offset, qsizetype length) {
    return QCryptographicHash::hash(QByteArrayView(data).sliced(offset, length), QCryptographicHash::Sha256);
  };
  for (const qsizetype length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 65536}) {
    std::array<std::uint32_t, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    detail::sha256BlocksPortable(state.data(), bytes, static_cast<std::size_t>(length / 64));
    std::uint8_t last[128];
    detail::sha256BlocksPortable(
        state.data(), last,
        detail::sha256Padding(bytes + length - length % 64, static_cast<std::size_t>(length % 64),
                              static_cast<std::uint64_t>(length), last));
    QByteArray digest;
    for (const std::uint32_t word : state) {
      for (int shift = 24; shift >= 0; shift -= 8) {
        digest.append(static_cast<char>(static_cast<std::uint8_t>(word >> shift)));
      }
    }
    EXPECT_EQ(digest.toHex(), library(0, length).toHex()) << length;
  }

  std::vector<std::pair<qsizetype, qsizetype>> messages;  // offset, length
  for (qsizetype length = 0; length <= 200; ++length) {
    messages.emplace_back(length * 3, length);
  }
  messages.emplace_back(1, 3 * 65536);
  for (int i = 0; i < 40; ++i) {
    const auto offset = static_cast<qsizetype>(random() % 1000);
    const auto length = static_cast<qsizetype>(random() % 5000);
    messages.emplace_back(offset, length);
  }
  // Long messages after short ones: one of a pair runs on alone while the other takes many.
  for (int i = 0; i < 8; ++i) {
    messages.emplace_back(static_cast<qsizetype>(random() % 1000), 3 * 65536 - i);
  }
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                  std::size_t{9}, std::size_t{17}, messages.size()}) {
    std::vector<const std::uint8_t*> pointers;
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < count; ++i) {
      pointers.push_back(reinterpret_cast<const std::uint8_t*>(data.constData()) + messages[i].first);
      lengths.push_back(static_cast<std::size_t>(messages[i].second));
    }
    std::vector<std::uint8_t> chosen(32 * count);
    sha256Each(pointers.data(), lengths.data(), count, chosen.data());
    // Each form this processor has, whichever the choice above took.
    const struct {
      bool available;
      void (*hash)(const std::uint8_t* const*, const std::size_t*, std::size_t, std::uint8_t*);
    } widths[] = {{detail::sha256EightLanesAvailable(), detail::sha256EightLanes},
                  {detail::sha256SixteenLanesAvailable(), detail::sha256SixteenLanes},
                  {detail::sha256ExtensionsAvailable(), detail::sha256EachInPairs}};
    std::vector<std::vector<std::uint8_t>> lanes;
    for (const auto& width : widths) {
      lanes.emplace_back(32 * count);
      if (width.available) {
        width.hash(pointers.data(), lengths.data(), count, lanes.back().data());
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      const QByteArray expected = library(messages[i].first, messages[i].second).toHex();
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(chosen.data() + 32 * i), 32).toHex(), expected)
          << count << " " << i;
      for (std::size_t w = 0; w < lanes.size(); ++w) {
        if (widths[w].available) {
          EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(lanes[w].data() + 32 * i), 32).toHex(), expected)
              << "width " << w << ", " << count << " " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velto::model
